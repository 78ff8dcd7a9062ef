#include "PlayHeadFollower.h"

#include "SharedAudioBusSegment.h"
#include "TimelinePosition.h"

#include <limits>

std::int64_t PlayHeadFollower::nextBlock (juce::AudioPlayHead* playHead, double sampleRate,
                                          int numSamples) noexcept
{
    const auto n = (std::int64_t) std::max (0, numSamples);
    const auto info =
        playHead != nullptr ? playHead->getPosition () : juce::Optional<juce::AudioPlayHead::PositionInfo>{};

    if (info.hasValue ())
    {
        spoke = true;
        const auto position = TimelinePosition::fromPositionInfo (info, sampleRate);
        if (position == quorrin::kUnknownPosition)
        {
            // A play head without a time says nothing we could follow.
            following = false;
            state.store ((int) Transport::unknown, std::memory_order_relaxed);
            return position;
        }

        following = true;
        rolling = info->getIsPlaying ();
        nextPosition = position;
        state.store ((int) (rolling ? Transport::playing : Transport::stopped), std::memory_order_relaxed);
    }
    else if (!following || !rolling)
    {
        if (playHead != nullptr && !spoke)
            state.store ((int) Transport::silent, std::memory_order_relaxed);

        // Blocks that a stopped host runs between its positions (live input) have no place
        // on the timeline.
        return quorrin::kUnknownPosition;
    }

    const auto position = nextPosition;
    if (rolling)
    {
        // A host at the end of the 64-bit timeline has nothing left to follow.
        if (nextPosition > std::numeric_limits<std::int64_t>::max () - n)
            following = false;
        else
            nextPosition += n;
    }
    return position;
}

void PlayHeadFollower::reset () noexcept
{
    following = false;
    rolling = false;
    spoke = false;
    nextPosition = 0;
    state.store ((int) Transport::unknown, std::memory_order_relaxed);
}
