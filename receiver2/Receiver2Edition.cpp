/*
 * Builds the description of this edition once, on the first call, and returns the same object each
 * time.
 */
#include "Receiver2Edition.h"

#include "ProductVersion.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Artwork.h"
#include "Receiver2Parameters.h"
#include "Receiver2SyncEdition.h"

const ReceiverEdition& receiver2::edition ()
{
    // The ping's product also names its cache file; the version is sent and compared.
    static const UsagePing::Edition ping{"QuorrinPlus", "P-" QUORRIN_PRODUCT_VERSION};
    // Built after ping, which it takes in. The editor factory captures nothing and works only on
    // the processor it is given.
    static const ReceiverEdition edition{
        "RECEIVE+QuorrinPLUS",
        &Receiver2Parameters::create,
        receiver2::syncEdition (),
        ping,
        DuckingProcessor::bentAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new QuorrinReceiverProcessorEditor (processor, receiver2Artwork ()); }};
    return edition;
}
