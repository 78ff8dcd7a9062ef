/*
 * Moves parameters left between their steps onto a step by a round trip through their own units.
 */
#include "HostParameterEcho.h"

void HostParameterEcho::settleRestoredValues (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters ())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const float raw = ranged->getValue ();
            const float settled = ranged->convertTo0to1 (ranged->convertFrom0to1 (raw));
            // Parameters already on a step send no notification.
            if (settled != raw)
                ranged->setValueNotifyingHost (settled);
        }
}
