#pragma once

#include "PlayHeadFollower.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** What a plug-in knows of its host's transport: the timeline position of each block, when
    the last block ran, and so whether the host plays. Receivers and Sends ask the same
    questions of it, so they answer them alike.

    [audio thread] stampBlock, nextBlock; [prepare thread] reset; [any thread] the rest.
*/
class HostTransport
{
public:
    /** Notes that a block runs now; every block calls it first, bypassed or not. */
    void stampBlock () noexcept;

    /** The position of this block's first sample, or quorrin::kUnknownPosition. */
    std::int64_t nextBlock (juce::AudioPlayHead* playHead, double sampleRate, int numSamples) noexcept
    {
        return follower.nextBlock (playHead, sampleRate, numSamples);
    }

    /** Forgets everything the host said. */
    void reset () noexcept { follower.reset (); }

    PlayHeadFollower::Transport transport () const noexcept { return follower.transport (); }

    /** See PlayHeadFollower::isPlaying, with "a block ran in the last 250 ms" filled in. */
    bool isHostPlaying () const noexcept;

    /** See PlayHeadFollower::isPlayingWhenRestoring. */
    bool isPlayingWhenRestoring () const noexcept;

    /** The millisecond counter at the last block (1 if it read 0); 0 before the first. */
    std::uint32_t lastBlockMs () const noexcept
    {
        return lastBlockMsCounter.load (std::memory_order_relaxed);
    }

private:
    bool blockIsRecent () const noexcept;

    PlayHeadFollower follower;
    std::atomic<std::uint32_t> lastBlockMsCounter{0};
};
