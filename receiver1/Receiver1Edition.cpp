#include "Receiver1Edition.h"

#include "ProductVersion.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver1Artwork.h"
#include "Receiver1SyncEdition.h"
#include "ReceiverParameterLayout.h"

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout firstEditionLayout ()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    ReceiverParameterLayout::addShared (layout, {"Receive 1", "Receive 2", "Receive 3", "Receive 4"});
    return layout;
}
} // namespace

const ReceiverEdition& receiver1::edition ()
{
    // The ping's product also names its cache file; the version is sent and compared.
    static const UsagePing::Edition ping{"Quorrin", QUORRIN_PRODUCT_VERSION};
    static const ReceiverEdition edition{
        "RECEIVE-Quorrin",
        &firstEditionLayout,
        receiver1::syncEdition (),
        ping,
        DuckingProcessor::fixedAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new receiver1::QuorrinReceiverProcessorEditor (processor, receiver1Artwork ()); }};
    return edition;
}
