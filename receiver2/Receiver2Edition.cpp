#include "Receiver2Edition.h"

#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Artwork.h"
#include "ReceiverParameterLayout.h"

const ReceiverEdition& receiver2::edition ()
{
    static const ReceiverEdition edition{
        "RECEIVE+QuorrinPLUS",
        &ReceiverParameterLayout::create,
        ParametersSyncManager::receiverII (),
        UsagePing::Edition::receiverII (),
        DuckingProcessor::bentAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new QuorrinReceiverProcessorEditor (processor, receiver2Artwork ()); }};
    return edition;
}
