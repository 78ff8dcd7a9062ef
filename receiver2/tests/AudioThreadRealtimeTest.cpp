// Host automation on the audio thread: every parameter changes between blocks, and that
// thread locks nothing beyond the framework's own notification, allocates nothing and makes
// no system call; the work that needs the message thread reaches it afterwards.

#include "AudioThreadAutomation.h"
#include "LookaheadChoices.h"
#include "ProcessorTestSupport.h"
#include "RealtimeCallCounter.h"
#include "Receiver2Edition.h"

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

using namespace receiver2_test;

TEST (AudioThreadRealtime, CountingCatchesALockAndASystemCall)
{
    RealtimeCallCounter calls;
    std::mutex m;
    m.lock ();
    m.unlock ();
    EXPECT_EQ (::write (-1, "", 0), -1);
    EXPECT_EQ (calls.locks (), 1);
    EXPECT_EQ (calls.systemCalls (), 1);
}

// Under LV2 the host's bypass switch arrives as calls of processBlockBypassed, and the
// processor copies it into "bypass" on the message thread.
class AudioThreadRealtimeIn : public testing::TestWithParam<juce::AudioProcessor::WrapperType>
{
};

TEST_P (AudioThreadRealtimeIn, AutomatingEveryReceiverParameterLocksAllocatesAndCallsNothing)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (GetParam ());
    Receiver r{receiver2::edition ()};
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    auto& p = *r.processor;
    setReal (p, "sync_enabled", 1); // on the message thread: sync listeners publish from now on
    prepare (p, 48000, 512);
    for (int b = 0; b < 4; ++b)
        r.block (512);

    SharedAudioBusManager send;
    const auto counts = AudioThreadAutomation::run (p, *p.apvts.getParameter ("meter_source"), 40, 512,
                                                    [&] (juce::AudioBuffer<float>& buffer, int b)
                                                    {
                                                        send.publish (r.playHead.position, 512,
                                                                      b % 4 < 2 ? 0.5f : 0.0f, 0.1f, b % 4);
                                                        if (b % 7 == 6)
                                                            p.processBlockBypassed (buffer, r.midi);
                                                        else
                                                            p.processBlock (buffer, r.midi);
                                                        r.playHead.position += 512;
                                                        TestClocks::advance (11);
                                                    });

    EXPECT_GE (counts.changes, 40 * 12);
    EXPECT_TRUE (counts.realtimeSafe ()) << counts.summary ();

    // The handed-over work follows on the message thread.
    TestClocks::advance (300);
    p.runPendingLookaheadUpdate ();
    EXPECT_EQ (p.getSync ().isEnabled (), getReal (p, "sync_enabled") >= 0.5f);
    const int ms = LookaheadChoices::msForIndex ((int) getReal (p, "lookahead"));
    EXPECT_EQ (p.getPresence ().lookaheadMs.load (), ms);
    EXPECT_EQ (p.getLatencySamples (), (int) LookaheadChoices::samplesFor (ms, 48000));
    if (GetParam () == juce::AudioProcessor::wrapperType_LV2)
    {
        EXPECT_EQ (getReal (p, "bypass"), 0.0f) << "the host's switch was on for the last blocks";
    }
}

// A settings-sync record left odd by a writer that died mid-record: once the tick has judged
// it abandoned, the first synced change that the host automates takes it over on the audio
// thread, and that too locks, allocates and calls nothing.
TEST (AudioThreadRealtime, TakingOverAnAbandonedSyncRecordLocksAllocatesAndCallsNothing)
{
    Receiver r{receiver2::edition ()};
    auto& p = *r.processor;
    auto& sync = const_cast<ParametersSyncManager&> (p.getSync ());
    setReal (p, "sync_enabled", 1);
    prepare (p, 48000, 512);

    QWSharedMemory object ("tvelmar3_ParamSyncII_v2", (int) sizeof (ParamSyncRecordII));
    ASSERT_NE (object.base, nullptr);
    auto& seq = static_cast<ParamSyncRecordII*> (object.base)->seq;
    seq.store (seq.load () / 2 * 2 + 7); // odd: a writer that never finished
    const auto dead = seq.load ();
    for (int tick = 0; tick < 2; ++tick)
    {
        r.block (512);
        sync.applyTick ();
        TestClocks::advance (ParamSyncAbandonedWrite::kAbandonedWriteMs);
    }
    ASSERT_EQ (seq.load (), dead) << "nothing to publish yet";

    const auto counts = AudioThreadAutomation::run (p, *p.apvts.getParameter ("meter_source"), 8, 512,
                                                    [&] (juce::AudioBuffer<float>& buffer, int)
                                                    {
                                                        p.processBlock (buffer, r.midi);
                                                        r.playHead.position += 512;
                                                        TestClocks::advance (11);
                                                    });

    EXPECT_TRUE (counts.realtimeSafe ()) << counts.summary ();
    EXPECT_EQ (seq.load () % 2, 0);
    EXPECT_GT (seq.load (), dead) << "taken over";
}

INSTANTIATE_TEST_SUITE_P (
    Wrappers, AudioThreadRealtimeIn,
    testing::Values (juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_LV2),
    [] (const auto& wrapper)
    { return std::string (wrapper.param == juce::AudioProcessor::wrapperType_LV2 ? "Lv2" : "Other"); });
