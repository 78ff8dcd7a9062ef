#include "HostParameterEcho.h"

#include <utility>

void HostParameterEcho::announceOnFirstPrepare (juce::AudioProcessor& processor)
{
    if (std::exchange (announcedOnce, true) || processor.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        return;

    // Listeners are told the value the parameter already has: the processor's own state
    // does not change, only the host's copy of it.
    for (auto* parameter : processor.getParameters ())
        if (parameter->getValue () != parameter->getDefaultValue ())
            parameter->sendValueChangedMessageToListeners (parameter->getValue ());
}

void HostParameterEcho::settleRestoredValues (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters ())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const float raw = ranged->getValue ();
            const float settled = ranged->convertTo0to1 (ranged->convertFrom0to1 (raw));
            if (settled != raw)
                ranged->setValueNotifyingHost (settled);
        }
}
