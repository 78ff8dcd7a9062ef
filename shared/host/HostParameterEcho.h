#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows a host the parameter values a plug-in holds after a restore. (An LV2 host hears of
    the values a plug-in sets itself through Lv2ParameterPorts.) */
class HostParameterEcho
{
public:
    /** After a restore: every parameter takes exactly the value of its restored step. The
        tree skips a parameter whose stored value equals the step its current value rounds to,
        so a switch a host had left between its steps would stay there. [message thread] */
    static void settleRestoredValues (juce::AudioProcessor& processor);
};
