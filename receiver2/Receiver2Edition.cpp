#include "Receiver2Edition.h"

#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Artwork.h"
#include "Receiver2SyncEdition.h"
#include "ReceiverParameterLayout.h"

const ReceiverEdition& receiver2::edition ()
{
    static const ReceiverEdition edition{
        "RECEIVE+QuorrinPLUS",
        &ReceiverParameterLayout::create,
        receiver2::syncEdition (),
        UsagePing::Edition::receiverII (),
        DuckingProcessor::bentAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new QuorrinReceiverProcessorEditor (processor, receiver2Artwork ()); }};
    return edition;
}
