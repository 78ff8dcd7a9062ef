#include "Receiver1Edition.h"

#include "ProductVersion.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver1Artwork.h"
#include "Receiver1SyncEdition.h"

namespace
{
/** Only the eight both editions have: no carve. */
ReceiverEdition::ParameterGroups
firstEditionParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    return {ReceiverParameters (layout, "Receive "), std::nullopt};
}
} // namespace

const ReceiverEdition& receiver1::edition ()
{
    // The ping's product also names its cache file; the version is sent and compared.
    static const UsagePing::Edition ping{"Quorrin", QUORRIN_PRODUCT_VERSION};
    static const ReceiverEdition edition{
        "RECEIVE-Quorrin",
        &firstEditionParameters,
        receiver1::syncEdition (),
        ping,
        DuckingProcessor::fixedAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new receiver1::QuorrinReceiverProcessorEditor (processor, receiver1Artwork ()); }};
    return edition;
}
