#include "PresetTestSupport.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout ()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{"attack", 1}, "Attack", juce::NormalisableRange<float> (1.0f, 500.0f, 0.0f, 0.5f),
        20.0f));
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID{"amount", 1}, "Amount", juce::NormalisableRange<float> (0.0f, 40.0f), 10.0f));
    layout.add (
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID{"eq_carve", 1}, "Carve", false));
    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID{"lookahead", 1}, "Lookahead",
        juce::StringArray{"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}, 0));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{"bypass", 1}, "Bypass", false));
    return layout;
}
} // namespace

ui_test::PresetProcessor::PresetProcessor ()
    : AudioProcessor (BusesProperties ()
                          .withInput ("In", juce::AudioChannelSet::stereo ())
                          .withOutput ("Out", juce::AudioChannelSet::stereo ()))
    , apvts (*this, nullptr, "STATE", makeLayout ())
{
}

ui_test::TemporaryDocuments::TemporaryDocuments ()
    : documents (juce::File::createTempFile ("quorrin-documents"))
{
    documents.createDirectory ();
}

ui_test::TemporaryDocuments::~TemporaryDocuments ()
{
    documents.setReadOnly (false, true);
    documents.deleteRecursively ();
}

PresetFileStore::Layout ui_test::TemporaryDocuments::layout () const
{
    return {"QuorrinTest/Presets", {"attack", "amount", "eq_carve", "lookahead"}, "PARAMETERS"};
}
