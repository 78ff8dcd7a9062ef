#pragma once

#include "DuckingProcessor.h"
#include "ParamSyncEdition.h"
#include "UsagePing.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuorrinReceiverAudioProcessor;

/** What tells the two Receiver editions apart, as data for the one Receiver engine: the
    name hosts show, the parameters, the settings-sync record, the usage ping's product, the
    envelope's law and the editor. Each bundle defines its own. */
struct ReceiverEdition
{
    const char* pluginName;
    juce::AudioProcessorValueTreeState::ParameterLayout (*createParameterLayout) ();
    const ParamSyncEdition& sync;
    const UsagePing::Edition& ping;
    const DuckingProcessor::Law& law;
    juce::AudioProcessorEditor* (*createEditor) (QuorrinReceiverAudioProcessor&);
};
