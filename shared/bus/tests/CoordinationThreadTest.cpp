// Thread-level tests, also run under ThreadSanitizer: every loop has a fixed length, and
// threads meet only through atomics and join().

#include "CoordinationTestSupport.h"
#include "LookaheadPresence.h"
#include "OwnSharedObjects.h"
#include "ParamSyncTestSupport.h"
#include "TimerHelper.h"

#include <gtest/gtest.h>

#include <array>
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

namespace
{
// Publishers of the settings-sync record on threads of their own and a reader that applies
// it on this one. Each publisher holds one normalised position in all its float parameters,
// so any record the reader accepts must give all of them the same position: a torn record
// shows as a mismatch.
class SyncRecordUnderLoad : public ::testing::Test
{
protected:
    static constexpr int kPublishers = 3;
    static constexpr const char* floats[] = {"attack",     "release",     "amount",     "threshold",
                                             "carve_freq", "carve_depth", "carve_width"};

    OwnSharedObjects objects;
    FakeWallClock clock{kStart};
    std::vector<std::unique_ptr<ParamSyncReceiver>> publishers;
    ParamSyncReceiver reader;
    QWSharedMemory recordObject{"tvelmar3_ParamSyncII_v2", (int) sizeof (ParamSyncRecordII)};
    ParamSyncRecordFields record;
    std::atomic<int> running{kPublishers};

    void SetUp () override
    {
        ASSERT_NE (recordObject.base, nullptr);
        record = coordination_test::receiverIISync ().fieldsOf (recordObject.base);
        const float positions[] = {0.2f, 0.5f, 0.8f};

        for (int i = 0; i < kPublishers; ++i)
        {
            publishers.push_back (
                std::make_unique<ParamSyncReceiver> (coordination_test::receiverIISync (), false));

            for (const auto* id : floats)
                publishers.back ()->processor.parameter (id).setValueNotifyingHost (positions[i]);
        }

        for (const auto* id : floats)
            reader.processor.parameter (id).setValueNotifyingHost (0.35f); // consistent from the start
        reader.play ();
        reader.sync.applyTick ();
    }

    bool readerConsistent ()
    {
        const auto expected = reader.processor.parameter ("attack").getValue ();

        for (const auto* id : floats)
            if (std::abs (reader.processor.parameter (id).getValue () - expected) > 1.0e-4f)
                return false;

        return true;
    }

    /** Ticks the reader until every publisher has stopped; the ticks that left it torn. */
    int readWhilePublishersRun ()
    {
        int mismatches = 0;

        while (running.load () > 0)
        {
            reader.play ();
            reader.sync.applyTick ();
            mismatches += readerConsistent () ? 0 : 1;
        }

        return mismatches;
    }

    /** The record ends complete, and the reader takes it whole. */
    void expectLastRecordWhole ()
    {
        const auto seq = record.seq->load ();
        EXPECT_GT (seq, 0);
        EXPECT_EQ (seq % 2, 0);

        reader.play ();
        reader.sync.applyTick ();
        EXPECT_TRUE (readerConsistent ());
        EXPECT_EQ (reader.sync.getLastSeq (), seq);
    }
};
} // namespace

// Several publishers write the record at once while a reader applies it.
TEST_F (SyncRecordUnderLoad, ConcurrentPublishersNeverTearTheRecordForAReader)
{
    constexpr int kPublishesEach = 20000;
    std::vector<std::thread> threads;

    // Not enabled: nothing publishes but the explicit calls below.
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

    const int mismatches = readWhilePublishersRun ();

    for (auto& t : threads)
        t.join ();

    EXPECT_EQ (mismatches, 0);
    expectLastRecordWhole ();
}

// The same with writers that die mid-record: a dying writer enters the record, stores values
// no publisher holds and stops, and time passes only while its record stands, so the
// publishers (ticking on their own threads) take it over. The reader must never accept the
// half-written values nor a mix of two publishers, and the records must keep coming.
TEST_F (SyncRecordUnderLoad, PublishersTakeOverAbandonedRecordsWithoutEverTearingOne)
{
    constexpr int kMinPublishesEach = 20000;
    constexpr int kMaxRounds = 50'000'000;
    constexpr int kDeaths = 8;

    std::array<float, 9> deadValues{}; // positions 0.95 and 0.05 in turn: no publisher's
    for (int v = 0; v < 8; ++v)
        deadValues[(size_t) v] =
            reader.processor.parameter (floats[v % 7]).convertFrom0to1 (v % 2 == 0 ? 0.95f : 0.05f);

    for (auto& p : publishers)
        p->sync.setEnabled (true);

    std::atomic<bool> deathsDone{false}, dying{false};
    std::atomic<int> deaths{0}, takenOver{0};
    std::vector<std::thread> threads;

    for (int i = 0; i < kPublishers; ++i)
    {
        threads.emplace_back (
            [&, i]
            {
                auto& p = *publishers[(size_t) i];

                // Until the deaths are over (a bound keeps a stuck run finite).
                for (int k = 0, round = 0;
                     round < kMaxRounds && !(deathsDone.load () && k >= kMinPublishesEach); ++round)
                {
                    // Out of the way while a writer gets in to die there.
                    if (dying.load ())
                    {
                        std::this_thread::yield ();
                        continue;
                    }

                    p.play ();
                    p.sync.publishLocalValues ("attack");
                    if (k++ % 8 == 0)
                        p.sync.applyTick ();
                }

                --running;
            });
    }

    threads.emplace_back (
        [&]
        {
            for (int death = 0; death < kDeaths && running.load () == kPublishers; ++death)
            {
                dying = true;
                std::int32_t s = 0;
                bool entered = false;
                for (int look = 0; look < 1'000'000 && !entered; ++look)
                {
                    s = record.seq->load ();
                    entered = (s & 1) == 0 && record.seq->compare_exchange_strong (s, s + 1);
                    if (!entered)
                        std::this_thread::yield (); // a publisher may be descheduled mid-record
                }
                if (!entered)
                    break;

                ++deaths;
                const auto dead = s + 1;
                record.publisherId->store (0xDEADu);
                for (int v = 0; v < 9; ++v)
                    record.values[v].store (deadValues[(size_t) v]);
                dying = false;

                // Time passes while the dead record stands, and only then, slowly enough
                // for the publishers to tick in between.
                for (int step = 0; step < 1'000'000 && record.seq->load () == dead; ++step)
                {
                    if (step % 64 == 0)
                        FakeWallClock::advance (100);
                    std::this_thread::yield ();
                }
                takenOver += record.seq->load () != dead ? 1 : 0;
            }

            dying = false;
            deathsDone = true;
        });

    const int mismatches = readWhilePublishersRun ();

    for (auto& t : threads)
        t.join ();

    EXPECT_EQ (mismatches, 0);
    EXPECT_EQ (deaths.load (), kDeaths);
    EXPECT_EQ (takenOver.load (), kDeaths);
    expectLastRecordWhole ();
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
