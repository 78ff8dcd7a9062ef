#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** A host transport for the test host: the timeline position of the next block in samples,
    or no position at all (hosts that give none).

    [any thread] setters and getPosition; the host sets the position before each block.
*/
class TimelinePlayHead : public juce::AudioPlayHead
{
public:
    explicit TimelinePlayHead (double sampleRate)
        : rate (sampleRate)
    {
    }

    void setPositionSamples (std::int64_t samples) noexcept;
    void setGivesPosition (bool gives) noexcept;
    void setPlaying (bool playing) noexcept;

    juce::Optional<PositionInfo> getPosition () const override;

private:
    double rate;
    std::atomic<std::int64_t> position{0};
    std::atomic<bool> givesPosition{true};
    std::atomic<bool> isPlaying{true};
};
