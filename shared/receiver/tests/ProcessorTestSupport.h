#pragma once

#include "QuorrinReceiverAudioProcessor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace receiver2_test
{
/** The clocks every processor test runs on: the wall clock of the presence table, the
    millisecond counter of the "is the host playing" rules and the monotonic clock of the
    settings sync. Set by hand, never slept on. */
struct TestClocks
{
    static std::atomic<std::int64_t> wallMs;
    static std::atomic<std::uint32_t> counterMs;
    static std::atomic<std::int64_t> monotonicMs;

    static void install ();
    /** Moves both clocks on together, as real time would. */
    static void advance (std::int64_t ms);
};

/** A host's play head at a position the test sets (no position when unknown), rolling
    unless told. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition () const override;

    std::int64_t position = 0;
    bool known = true;
    bool playing = true;
    bool silent = false; // says nothing at all, as an LV2 host between its position updates
};

/** Prepares as a host does: the rate and block size first, then prepareToPlay. */
void prepare (QuorrinReceiverAudioProcessor& p, double sampleRate, int maximumBlockSize);

/** Sets a parameter to a real (unnormalised) value, notifying host and listeners. */
void setReal (QuorrinReceiverAudioProcessor& p, const char* id, float value);
float getReal (const QuorrinReceiverAudioProcessor& p, const char* id);

/** A Receiver with a play head, driven block by block. */
struct Receiver
{
    explicit Receiver (const ReceiverEdition& edition);

    /** Processes one block of numSamples at the play head's position, then moves the
        position and both clocks on by the block's length. Fills the block with `value`. */
    juce::AudioBuffer<float>& block (int numSamples, float value = 0.5f, bool bypassed = false);

    std::unique_ptr<QuorrinReceiverAudioProcessor> processor;
    TestPlayHead playHead;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double sampleRate = 48000.0;
    int channels = 2;
};

/** A Receiver with sync switched on, prepared, that has played one block and run its
    settings-sync tick, which the processor's own timer would run every 500 ms. */
void playWithSyncOn (Receiver& r);

/** One more block and sync tick of such a Receiver. */
void blockAndSyncTick (Receiver& r);

} // namespace receiver2_test
