#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Shows a host the parameter values a plug-in holds.

    An LV2 host learns parameter values only from the messages the plug-in sends it: it
    starts from zeros, and after a state restore it keeps what it had for every value the
    restore did not change. Announcing every value once after instantiation and after each
    restore keeps its view right. Other formats read the values themselves, so for them
    this does nothing (a VST3 host would record the announcements as user edits).
*/
class HostParameterEcho
{
public:
    /** Queues every parameter's current value for the host. The LV2 client sends them with
        its next block. [message thread, or wherever the host prepares or restores] */
    static void announceAll (juce::AudioProcessor& processor);

    /** announceAll() at the first prepare after instantiation only. A later prepare changes
        no value, and a JUCE LV2 host queues every announcement for its display on the audio
        thread, where a queue that outgrows its room allocates. [where the host prepares] */
    void announceOnFirstPrepare (juce::AudioProcessor& processor);

    /** After a restore: every parameter takes exactly the value of its restored step. The
        tree skips a parameter whose stored value equals the step its current value rounds to,
        so a switch a host had left between its steps would stay there. [message thread] */
    static void settleRestoredValues (juce::AudioProcessor& processor);

private:
    bool announcedOnce = false;
};
