#pragma once

#include "PresetFileStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ui_test
{
/** A processor with parameters of each kind a preset holds: floats on a skewed range, a
    switch, a choice, and one parameter that presets never touch. */
class PresetProcessor : public juce::AudioProcessor
{
public:
    PresetProcessor ();

    const juce::String getName () const override { return "presets"; }
    void prepareToPlay (double, int) override {}
    void releaseResources () override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds () const override { return 0.0; }
    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    juce::AudioProcessorEditor* createEditor () override { return nullptr; }
    bool hasEditor () const override { return false; }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    float normalised (const char* id) { return apvts.getParameter (id)->getValue (); }
    void setNormalised (const char* id, float v) { apvts.getParameter (id)->setValueNotifyingHost (v); }

    juce::AudioProcessorValueTreeState apvts;
};

/** A Documents folder of its own, removed at the end. */
struct TemporaryDocuments
{
    TemporaryDocuments ();
    ~TemporaryDocuments ();

    PresetFileStore::Layout layout () const;
    juce::File presets () const { return documents.getChildFile ("QuorrinTest/Presets"); }

    juce::File documents;
};
} // namespace ui_test
