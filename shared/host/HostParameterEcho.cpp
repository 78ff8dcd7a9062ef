#include "HostParameterEcho.h"

void HostParameterEcho::announceAll (juce::AudioProcessor& processor)
{
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    // Listeners are told the value the parameter already has: the processor's own state
    // does not change, only the host's copy of it.
    for (auto* parameter : processor.getParameters ())
        parameter->sendValueChangedMessageToListeners (parameter->getValue ());
}
