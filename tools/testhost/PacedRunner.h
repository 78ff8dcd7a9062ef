#pragma once

#include "HostedPlugin.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

/** Plays one plug-in alone, paced by the wall clock, on a timeline that other processes
    share: position p (in samples) falls due at epochMs + p / rate, less leadMs. A process
    that starts late joins the timeline where it stands, as a host that starts playing
    mid-project does. Between blocks the host's message loop runs.

    [message thread] (the test host runs audio and messages on one thread).
*/
class PacedRunner
{
public:
    struct Settings
    {
        double epochMs = 0.0; // wall-clock ms (since 1970) of timeline position 0
        double leadMs = 0.0;  // run this far ahead of the timeline
        int block = 512;
        double startSeconds = 0.0;
        double stopSeconds = 0.0; // timeline position at which to stop
    };

    /** Processes input (as long as the timeline) into output from the first block due
        after start; returns the position of the first processed sample. onBlock, when
        set, runs after every block with the block's position. */
    static int run (HostedPlugin& plugin, const juce::AudioBuffer<float>& input,
                    juce::AudioBuffer<float>& output, const Settings& settings,
                    const std::function<void (std::int64_t)>& onBlock = {});
};
