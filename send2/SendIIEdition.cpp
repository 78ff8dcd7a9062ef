#include "SendIIEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendParameters.h"

const SendEdition& send2::edition ()
{
    static const SendEdition sendII{"SEND+QuorrinPLUS", &SendParameters::createLayout, true,
                                    &SendEdition::editorOf<QuorrinSendProcessorEditor>};
    return sendII;
}

