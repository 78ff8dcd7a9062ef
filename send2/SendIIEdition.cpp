#include "SendIIEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendParameters.h"

namespace send2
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
    static const SendEdition sendII{"SEND+QuorrinPLUS", &SendParameters::createLayout, true, &createEditor};
    return sendII;
}
} // namespace send2

// Send II is what a plain construction makes: its bundle, tools and tests build it so.
QuorrinSendAudioProcessor::QuorrinSendAudioProcessor ()
    : QuorrinSendAudioProcessor (send2::edition ())
{
}
