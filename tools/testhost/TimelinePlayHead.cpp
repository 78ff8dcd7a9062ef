/*
 * Holds the transport in separate atomics, so setters and getPosition can run on different threads
 * without a lock.
 */
#include "TimelinePlayHead.h"

void TimelinePlayHead::setPositionSamples (std::int64_t samples) noexcept
{
    position.store (samples);
}
void TimelinePlayHead::setGivesPosition (bool gives) noexcept
{
    givesPosition.store (gives);
}
void TimelinePlayHead::setPlaying (bool playing) noexcept
{
    isPlaying.store (playing);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TimelinePlayHead::getPosition () const
{
    if (!givesPosition.load ())
        return {};

    PositionInfo info;
    // Read once, so that samples, seconds and beats describe the same moment.
    const auto samples = position.load ();
    info.setTimeInSamples (samples);
    info.setTimeInSeconds (static_cast<double> (samples) / rate);
    info.setIsPlaying (isPlaying.load ());
    info.setBpm (120.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, 4});
    // 120 BPM is two quarter notes a second: 72000 samples at 48000 Hz give 3.0.
    info.setPpqPosition (static_cast<double> (samples) / rate * 2.0);
    return info;
}
