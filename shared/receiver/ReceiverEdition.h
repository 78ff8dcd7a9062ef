#pragma once

#include "DuckingProcessor.h"
#include "ParamSyncEdition.h"
#include "ReceiverCarveParameters.h"
#include "ReceiverParameters.h"
#include "UsagePing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

class QuorrinReceiverAudioProcessor;

/** What tells the two Receiver editions apart, as data for the one Receiver engine: the
    name hosts show, the parameters, the settings-sync record, the usage ping's product, the
    envelope's law and the editor. Each bundle defines its own. */
struct ReceiverEdition
{
    /** An edition's parameters: the eight both editions have, then the edition's own group
        (the carve's; none in the first edition). */
    struct ParameterGroups
    {
        ReceiverParameters common;
        std::optional<ReceiverCarveParameters> carve;
    };

    const char* pluginName;
    /** [message thread] Adds every parameter of the edition to the layout, in host order. */
    ParameterGroups (*createParameters) (juce::AudioProcessorValueTreeState::ParameterLayout&);
    const ParamSyncEdition& sync;
    const UsagePing::Edition& ping;
    const DuckingProcessor::Law& law;
    juce::AudioProcessorEditor* (*createEditor) (QuorrinReceiverAudioProcessor&);
};
