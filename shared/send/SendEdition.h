#pragma once

#include "SendChannelStripParameters.h"
#include "SendParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class QuorrinSendAudioProcessor;

/** What sets one Send edition apart; everything else is the same processor.

    Send II has the channel strip and its fifteen parameters; the first edition has only
    "bus" and "gate" and publishes the peaks of each block as it arrives.
*/
struct SendEdition
{
    /** An edition's parameters: "bus" and "gate", then the edition's own group (the channel
        strip's; none in the first edition, which then runs no strip). */
    struct ParameterGroups
    {
        SendParameters common;
        std::optional<SendChannelStripParameters> strip;
    };

    const char* name;
    /** [message thread] Adds every parameter of the edition to the layout, in host order. */
    ParameterGroups (*createParameters) (juce::AudioProcessorValueTreeState::ParameterLayout&);
    juce::AudioProcessorEditor* (*createEditor) (QuorrinSendAudioProcessor&);

    /** createEditor for an editor class constructed on the processor. */
    template <typename Editor>
    static juce::AudioProcessorEditor* editorOf (QuorrinSendAudioProcessor& processor)
    {
        return new Editor (processor);
    }
};
