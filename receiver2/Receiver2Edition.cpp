#include "Receiver2Edition.h"

#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Artwork.h"
#include "Receiver2Parameters.h"

const ReceiverEdition& receiver2::edition ()
{
    static const ReceiverEdition edition{
        "RECEIVE+QuorrinPLUS",
        &Receiver2Parameters::create,
        ParametersSyncManager::receiverII (),
        UsagePing::Edition::receiverII (),
        DuckingProcessor::bentAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new QuorrinReceiverProcessorEditor (processor, receiver2Artwork ()); }};
    return edition;
}
