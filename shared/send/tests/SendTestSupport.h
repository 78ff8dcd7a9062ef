#pragma once

#include "OwnSharedObjects.h"
#include "QuorrinSendAudioProcessor.h"

#include "MillisecondCounter.h"
#include "WallClock.h"

#include <atomic>

namespace send_test
{
/** The wall clock and the millisecond counter, both set by hand while an instance lives. */
class ScopedClocks
{
public:
    ScopedClocks (std::int64_t wallStartMs = 1'700'000'000'000, std::uint32_t counterStart = 5000)
    {
        wall.store (wallStartMs);
        counter.store (counterStart);
        WallClock::setSourceForTesting ([] { return wall.load (); });
        MillisecondCounter::setSourceForTesting ([] { return counter.load (); });
    }

    ~ScopedClocks ()
    {
        WallClock::setSourceForTesting (nullptr);
        MillisecondCounter::setSourceForTesting (nullptr);
    }

    /** Both clocks move on together. */
    static void advance (int ms)
    {
        wall.fetch_add (ms);
        counter.fetch_add ((std::uint32_t) ms);
    }

    static std::int64_t wallNow () { return wall.load (); }

    static inline std::atomic<std::int64_t> wall{0};
    static inline std::atomic<std::uint32_t> counter{0};
};

/** A host's play head at a fixed position in samples (or none), rolling unless told. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition () const override
    {
        if (!hasPosition)
            return {};
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setIsPlaying (playing);
        return info;
    }

    bool hasPosition = true;
    bool playing = true;
    std::int64_t position = 0;
};

/** Sets a parameter by its real value, as the host would. */
inline void setValue (QuorrinSendAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline float getValue (QuorrinSendAudioProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    return param->convertFrom0to1 (param->getValue ());
}
} // namespace send_test

namespace send_test
{
/** Prepares as a host does: rate and block size first, then prepareToPlay. */
inline void prepare (QuorrinSendAudioProcessor& p, double sampleRate, int blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

/** Plays for ms milliseconds in 10 ms blocks of 480 samples (the clocks of a ScopedClocks
    move on), ticking the timer every 250 ms as the host would. */
inline void play (QuorrinSendAudioProcessor& p, int ms)
{
    juce::MidiBuffer midi;
    for (int t = 0; t < ms; t += 10)
    {
        ScopedClocks::advance (10);
        juce::AudioBuffer<float> b (2, 480);
        b.clear ();
        p.processBlock (b, midi);
        if (t % 250 == 0)
            p.timerCallback ();
    }
}

/** Stops for ms milliseconds, then one timer tick. */
inline void stopAndTick (QuorrinSendAudioProcessor& p, int ms = 300)
{
    ScopedClocks::advance (ms);
    p.timerCallback ();
}

/** A Receiver entry written straight into the presence table, as another process would. */
inline PresenceEntry& putReceiver (QuorrinSendAudioProcessor& p, int index, int lookaheadMs,
                                   std::int64_t runStartMs, std::int64_t lastBlockMs)
{
    auto& e = p.getBus ().getPresenceTable ()[index];
    e.instanceId = 0xABC000 + (std::uint64_t) index;
    e.kind = PresenceEntry::kReceiver;
    e.lookaheadMs = lookaheadMs;
    e.runStartMs = runStartMs;
    e.lastBlockMs = lastBlockMs;
    e.heartbeatMs = lastBlockMs;
    return e;
}
} // namespace send_test
