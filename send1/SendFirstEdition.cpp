#include "SendFirstEdition.h"

#include "QuorrinSendProcessorEditor.h"
#include "SendParameters.h"

const SendEdition& send1::edition ()
{
    static const SendEdition firstEdition{"SEND-Quorrin", &SendParameters::createFirstEditionLayout, false,
                                          &SendEdition::editorOf<QuorrinSendProcessorEditor>};
    return firstEdition;
}
