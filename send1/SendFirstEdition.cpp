/*
 * Bundles a name, a parameter builder and an editor factory into the edition object that
 * createPluginFilter hands to each new processor.
 */
#include "SendFirstEdition.h"

#include "QuorrinSendProcessorEditor.h"

namespace
{
/** Only "bus" and "gate": no channel strip. */
SendEdition::ParameterGroups
firstEditionParameters (juce::AudioProcessorValueTreeState::ParameterLayout& layout)
{
    return {SendParameters (layout, "Send "), std::nullopt};
}
} // namespace

const SendEdition& send1::edition ()
{
    // Built once, on the first call, so every processor instance shares this object.
    static const SendEdition firstEdition{"SEND-Quorrin", &firstEditionParameters,
                                          &SendEdition::editorOf<QuorrinSendProcessorEditor>};
    return firstEdition;
}
