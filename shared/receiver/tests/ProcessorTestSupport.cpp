/*
 * Runs a Receiver without a real host or real time. Three static counters replace the clocks once
 * install has been called, a play head reports what the test has set, and block feeds
 * constant-valued audio through the processor before moving position and clocks on. The counters
 * are shared by every Receiver in the process and keep their values from one test to the next.
 */
#include "ProcessorTestSupport.h"

#include "MillisecondCounter.h"
#include "MonotonicClock.h"
#include "ParametersSyncManager.h"
#include "WallClock.h"

namespace receiver2_test
{
std::atomic<std::int64_t> TestClocks::wallMs{1'700'000'000'000};
std::atomic<std::uint32_t> TestClocks::counterMs{5000};
std::atomic<std::int64_t> TestClocks::monotonicMs{1'000'000};

void TestClocks::install ()
{
    WallClock::setSourceForTesting ([] { return wallMs.load (); });
    MillisecondCounter::setSourceForTesting ([] { return counterMs.load (); });
    MonotonicClock::setMsSourceForTesting ([] { return monotonicMs.load (); });
}

void TestClocks::advance (std::int64_t ms)
{
    wallMs.fetch_add (ms);
    // The 32-bit counter wraps at 2^32, while the two 64-bit clocks keep counting.
    counterMs.fetch_add ((std::uint32_t) ms);
    monotonicMs.fetch_add (ms);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TestPlayHead::getPosition () const
{
    // An empty Optional means no answer at all; with known false the caller still gets a
    // PositionInfo, only without a time.
    if (silent)
        return {};
    PositionInfo info;
    if (known)
        info.setTimeInSamples (position);
    info.setIsPlaying (playing);
    return info;
}

void prepare (QuorrinReceiverAudioProcessor& p, double sampleRate, int maximumBlockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    p.prepareToPlay (sampleRate, maximumBlockSize);
}

void setReal (QuorrinReceiverAudioProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    // setValueNotifyingHost takes the normalised 0 to 1 value, hence the conversion. The id must
    // name an existing parameter, as getParameter gives null for others.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float getReal (const QuorrinReceiverAudioProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    return param->convertFrom0to1 (param->getValue ());
}

Receiver::Receiver (const ReceiverEdition& edition)
    : processor (std::make_unique<QuorrinReceiverAudioProcessor> (edition))
{
    processor->setPlayHead (&playHead);
}

juce::AudioBuffer<float>& Receiver::block (int numSamples, float value, bool bypassed)
{
    buffer.setSize (channels, numSamples, false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, numSamples);

    if (bypassed)
        processor->processBlockBypassed (buffer, midi);
    else
        processor->processBlock (buffer, midi);

    playHead.position += numSamples;
    // Rounded per block: 512 samples at 48000 Hz last 10.67 ms and count as 11, so three blocks
    // advance 33 ms. The rate is the Receiver's own field, which must match the one given to
    // prepare.
    TestClocks::advance ((std::int64_t) std::llround (numSamples * 1000.0 / sampleRate));
    return buffer;
}

void playWithSyncOn (Receiver& r)
{
    setReal (*r.processor, "sync_enabled", 1);
    prepare (*r.processor, r.sampleRate, 512);
    blockAndSyncTick (r);
}

void blockAndSyncTick (Receiver& r)
{
    r.block (512);
    const_cast<ParametersSyncManager&> (r.processor->getSync ()).applyTick ();
}

} // namespace receiver2_test
