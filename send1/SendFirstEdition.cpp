#include "SendFirstEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendParameters.h"

namespace send1
{
namespace
{
juce::AudioProcessorEditor* createEditor (QuorrinSendAudioProcessor& processor)
{
    return new QuorrinSendProcessorEditor (processor);
}
} // namespace

const SendEdition& edition ()
{
    static const SendEdition firstEdition{"SEND-Quorrin", &SendParameters::createFirstEditionLayout, false,
                                          &createEditor};
    return firstEdition;
}
} // namespace send1
