#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A bare processor with the Receiver and Send parameters that the coordination classes
    touch, so tests run them on a real parameter tree. It counts the change gestures and
    host notifications its parameters send. */
class CoordinationTestProcessor : public juce::AudioProcessor
{
public:
    CoordinationTestProcessor ();
    ~CoordinationTestProcessor () override;

    juce::RangedAudioParameter& parameter (const juce::String& id);

    /** Real (not normalised) value of a parameter. */
    float realValue (const juce::String& id);

    /** Sets a parameter to a real value as a host or editor would, listeners included. */
    void setRealValue (const juce::String& id, float value);

    const juce::String getName () const override { return "CoordinationTestProcessor"; }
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

    juce::AudioProcessorValueTreeState apvts;

    struct HostEvents : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
        {
            ++gestureBegins;
        }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }

        std::atomic<int> valueChanges{0}, gestureBegins{0}, gestureEnds{0};
    };

    HostEvents hostEvents;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout ();
};
