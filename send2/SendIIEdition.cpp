/*
 * Binds a parameter builder and an editor factory into one edition object, built on first use.
 */
#include "SendIIEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendIIParameters.h"

const SendEdition& send2::edition ()
{
    static const SendEdition sendII{"SEND+QuorrinPLUS", &SendIIParameters::create,
                                    &SendEdition::editorOf<QuorrinSendProcessorEditor>};
    return sendII;
}
