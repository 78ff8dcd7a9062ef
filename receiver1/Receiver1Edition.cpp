#include "Receiver1Edition.h"

#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver1Artwork.h"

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
    static const ReceiverEdition edition{
        "RECEIVE-Quorrin",
        &firstEditionParameters,
        ParametersSyncManager::receiverI (),
        UsagePing::Edition::receiverI (),
        DuckingProcessor::fixedAttackLaw (),
        [] (QuorrinReceiverAudioProcessor& processor) -> juce::AudioProcessorEditor*
        { return new receiver1::QuorrinReceiverProcessorEditor (processor, receiver1Artwork ()); }};
    return edition;
}
