#include "SendIIEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendParameters.h"

const SendEdition& send2::edition ()
{
    static const SendEdition sendII{"SEND+QuorrinPLUS", &SendParameters::createLayout, true,
                                    &SendEdition::editorOf<QuorrinSendProcessorEditor>};
    return sendII;
}

// Send II is what a plain construction makes: its bundle, tools and tests build it so.
QuorrinSendAudioProcessor::QuorrinSendAudioProcessor ()
    : QuorrinSendAudioProcessor (send2::edition ())
{
}
