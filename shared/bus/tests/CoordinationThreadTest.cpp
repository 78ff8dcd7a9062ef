// Thread-level tests, also run under ThreadSanitizer: every loop has a fixed length, and
// threads meet only through atomics and join().

#include "CoordinationTestSupport.h"
#include "LookaheadPresence.h"
#include "ParamSyncTestSupport.h"
#include "TimerHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

using coordination_test::FakeWallClock;

namespace
{
using coordination_test::kStart;
}

// The audio thread stamps blocks while the timer thread claims, heartbeats and changes the
// lookahead, and a rival instance keeps claiming and releasing entries of the same table.
TEST (CoordinationThreads, AudioThreadStampsWhileTheTimerKeepsTheEntry)
{
    FakeWallClock clock (kStart);
    std::unique_ptr<PresenceEntry[]> table (new PresenceEntry[SharedAudioBusSegment::kNumPresenceEntries]());
    LookaheadPresence presence;
    presence.setup (table.get (), LookaheadPresence::kReceiver, 100);

    constexpr int kBlocks = 20000;
    std::atomic<bool> audioDone{false};

    std::thread audio (
        [&]
        {
            for (int i = 0; i < kBlocks; ++i)
            {
                FakeWallClock::advance (1);
                presence.noteBlock ();
            }

            audioDone = true;
        });

    std::thread timer (
        [&]
        {
            for (int tick = 0; !audioDone.load () || tick < 10; ++tick)
            {
                presence.upkeep ();
                presence.setLookaheadMs (tick % 2 == 0 ? 200 : 500);
            }
        });

    std::thread rival (
        [&]
        {
            LookaheadPresence other;
            other.setup (table.get (), LookaheadPresence::kSend, 0);

            while (!audioDone.load ())
            {
                other.noteBlock ();
                other.upkeep ();
                other.release ();
            }
        });

    audio.join ();
    timer.join ();
    rival.join ();

    presence.upkeep ();
    presence.setLookaheadMs (200);
    presence.noteBlock ();

    auto* entry = presence.heldEntry ();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->lastBlockMs.load (), presence.lastBlockMs.load ());
    EXPECT_EQ (entry->lastBlockMs.load (), FakeWallClock::get ());
    EXPECT_EQ (entry->runStartMs.load (), kStart + 1); // one run: blocks 1 ms apart
    EXPECT_EQ (entry->lookaheadMs.load (), 200);
    EXPECT_EQ (entry->kind.load (), PresenceEntry::kReceiver);

    int holders = 0;
    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
        holders += table[i].instanceId.load () == presence.instanceId ? 1 : 0;
    EXPECT_EQ (holders, 1);
}

// Several publishers write the record at once while a reader applies it. Each publisher
// holds one normalised position in all its float parameters, so any record the reader
// accepts must give all of them the same position: a torn record shows as a mismatch.
TEST (CoordinationThreads, ConcurrentPublishersNeverTearTheRecordForAReader)
{
    coordination_test::ScopedTestObjects objects;
    FakeWallClock clock (kStart);
    static const char* const floats[] = {"attack",     "release",     "amount",     "threshold",
                                         "carve_freq", "carve_depth", "carve_width"};

    const float positions[] = {0.2f, 0.5f, 0.8f};
    constexpr int kPublishers = 3;
    constexpr int kPublishesEach = 20000;
    std::vector<std::unique_ptr<ParamSyncReceiver>> publishers;

    for (int i = 0; i < kPublishers; ++i)
    {
        // Not enabled: nothing publishes but the explicit calls below.
        publishers.push_back (
            std::make_unique<ParamSyncReceiver> (ParametersSyncManager::receiverII (), false));

        for (const auto* id : floats)
            publishers.back ()->processor.parameter (id).setValueNotifyingHost (positions[i]);
    }

    ParamSyncReceiver reader;
    for (const auto* id : floats)
        reader.processor.parameter (id).setValueNotifyingHost (0.35f); // consistent from the start
    reader.play ();
    reader.sync.applyTick ();

    std::atomic<int> running{kPublishers};
    std::vector<std::thread> threads;

    for (int i = 0; i < kPublishers; ++i)
    {
        threads.emplace_back (
            [&, i]
            {
                auto& p = *publishers[(size_t) i];

                for (int k = 0; k < kPublishesEach; ++k)
                {
                    p.play ();
                    p.sync.publishLocalValues ("attack");
                }

                --running;
            });
    }

    int mismatches = 0;

    auto readerConsistent = [&]
    {
        const auto expected = reader.processor.parameter ("attack").getValue ();

        for (const auto* id : floats)
            if (std::abs (reader.processor.parameter (id).getValue () - expected) > 1.0e-4f)
                return false;

        return true;
    };

    while (running.load () > 0)
    {
        reader.play ();
        reader.sync.applyTick ();
        mismatches += readerConsistent () ? 0 : 1;
    }

    for (auto& t : threads)
        t.join ();

    EXPECT_EQ (mismatches, 0);

    QWSharedMemory recordObject ("tvelmar3_ParamSyncII_v2", (int) sizeof (ParamSyncRecordII));
    ASSERT_NE (recordObject.base, nullptr);
    const auto seq = static_cast<ParamSyncRecordII*> (recordObject.base)->seq.load ();
    EXPECT_GT (seq, 0);
    EXPECT_EQ (seq % 2, 0);

    reader.play ();
    reader.sync.applyTick ();
    EXPECT_TRUE (readerConsistent ());
    EXPECT_EQ (reader.sync.getLastSeq (), seq);
}

// The timer's callback is replaced and cleared from another thread while ticks run.
TEST (CoordinationThreads, TimerCallbackCanBeClearedWhileTicking)
{
    TimerHelper timer;
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};

    std::thread ticker (
        [&]
        {
            while (!done.load ())
                timer.timerCallback ();
        });

    for (int i = 0; i < 5000; ++i)
    {
        timer.setCallback ([&calls] { ++calls; });
        timer.clearCallback ();
    }

    done = true;
    ticker.join ();

    const auto before = calls.load ();
    timer.timerCallback ();
    EXPECT_EQ (calls.load (), before);

    // A callback may clear itself from inside its tick.
    timer.setCallback (
        [&]
        {
            ++calls;
            timer.clearCallback ();
        });
    timer.timerCallback ();
    timer.timerCallback ();
    EXPECT_EQ (calls.load (), before + 1);
}
