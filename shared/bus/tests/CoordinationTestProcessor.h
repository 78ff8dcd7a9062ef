#pragma once

#include "BareAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** A bare processor with the Receiver and Send parameters that the coordination classes
    touch, so tests run them on a real parameter tree. It counts the change gestures and
    host notifications its parameters send. */
class CoordinationTestProcessor : public BareAudioProcessor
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
