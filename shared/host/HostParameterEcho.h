#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows a host the parameter values a plug-in holds.

    An LV2 host learns parameter values only from the messages the plug-in sends it, and
    starts from the defaults its description gives. A value the processor set before the
    host listened (a number it took for itself) is announced once, at the first prepare; a
    restore tells the host of every value it changes by itself. Nothing more is sent: a JUCE
    LV2 host re-creates the plug-in at every prepare and queues every message for its display
    on the audio thread, where a queue that outgrows its room allocates. Other formats read
    the values themselves, so for them this announces nothing (a VST3 host would record the
    announcements as user edits).
*/
class HostParameterEcho
{
public:
    /** At the first prepare after instantiation only: queues every value that differs from
        its default. The LV2 client sends them with its next block. [where the host prepares] */
    void announceOnFirstPrepare (juce::AudioProcessor& processor);

    /** After a restore: every parameter takes exactly the value of its restored step. The
        tree skips a parameter whose stored value equals the step its current value rounds to,
        so a switch a host had left between its steps would stay there. [message thread] */
    static void settleRestoredValues (juce::AudioProcessor& processor);

private:
    bool announcedOnce = false;
};
