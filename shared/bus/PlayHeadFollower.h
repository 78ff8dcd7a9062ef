#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** Follows the host's transport from block to block: the timeline position of each block's
    first sample, and whether the host says it plays.

    Some hosts give a position with every block; others (LV2 hosts such as jalv) send one only
    when the transport changes, and the play head has nothing in the blocks between. After a
    position with the transport rolling, those blocks are counted on from it, sample by
    sample; after one with the transport stopped, they have no position, as in a host that
    never gave one. Sends stamp the position into every record and Receivers
    compare theirs with it, so both follow the host the same way.

    [audio thread] nextBlock; [prepare thread] reset; [any thread] transport, isPlaying.
*/
class PlayHeadFollower
{
public:
    enum class Transport
    {
        unknown, // the host has no play head, or one that gives no time
        silent,  // the host's play head has said nothing yet
        playing,
        stopped
    };

    /** The position of this block's first sample, or quorrin::kUnknownPosition. */
    std::int64_t nextBlock (juce::AudioPlayHead* playHead, double sampleRate, int numSamples) noexcept;

    /** Forgets everything the host said. */
    void reset () noexcept;

    /** What the host last said about its transport. */
    Transport transport () const noexcept { return (Transport) state.load (std::memory_order_relaxed); }

    /** Whether the host plays: the play head's word where it gave one, otherwise whether a
        block ran in the last 250 ms (blockIsRecent). A host that says it is stopped may
        keep calling blocks. */
    bool isPlaying (bool blockIsRecent) const noexcept
    {
        return blockIsRecent && transport () != Transport::stopped;
    }

    /** Whether a restored session must leave the latency as it is because the host plays:
        as isPlaying, except that a host whose play head has said nothing yet is taken as
        stopped. LV2 hosts give their position only when the transport changes, so between
        loading a session and the first roll they keep calling blocks without a word. */
    bool isPlayingWhenRestoring (bool blockIsRecent) const noexcept
    {
        return isPlaying (blockIsRecent) && transport () != Transport::silent;
    }

private:
    bool following = false;
    bool rolling = false;
    bool spoke = false; // the play head has given information at least once
    std::int64_t nextPosition = 0;
    std::atomic<int> state{(int) Transport::unknown};
};
