#include "BusPeerProcess.h"
#include "OwnSharedObjects.h"
#include "PeakMailbox.h"
#include "SharedAudioBusManager.h"
#include "StressPayload.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace
{
using quorrin::kUnknownPosition;
constexpr int kWriters = 3;
constexpr int kPublishesPerWriter = 400000;
constexpr std::int64_t kLookBack = 1024; // wider than one lap of the ring

struct Tally
{
    std::atomic<long> strictHits{0}, fallbackHits{0}, inconsistent{0}, rounds{0};
};

/** Reads one ring both ways and checks what the reader delivered against the payload rule.
    The strict read looks back from the newest position seen by the previous read, and its
    report tells where the newest record is now. */
void checkRing (const SharedAudioBus& ring, std::int64_t& newestSeen, MailboxReaderState& strict,
                MailboxReaderState& fallback, Tally& tally)
{
    float out[2];
    MailboxReadReport report;
    const auto q = newestSeen;

    // Every record in [q - kLookBack, q] carries peaks equal to its position.
    if (PeakMailbox::readWindow (ring, q, 0, kLookBack, out, strict, &report))
    {
        tally.strictHits++;
        if (out[0] != out[1] || out[0] > (float) q || out[0] < (float) (q - kLookBack))
            tally.inconsistent++;
    }

    if (report.mode == 'S')
        newestSeen = q + report.lead;

    if (PeakMailbox::readWindow (ring, kUnknownPosition, 0, 0, out, fallback, nullptr))
    {
        tally.fallbackHits++;
        if (out[0] != out[1] || out[0] < 1.0f)
            tally.inconsistent++;
    }
}

TEST (BusStress, WritersInSeveralProcessesNeverHandAReaderATornRecord)
{
    OwnSharedObjects objects{stress::kCounterObjectName};
    QWSharedMemory counter (stress::kCounterObjectName, 8);

    SharedAudioBusManager bus;
    ASSERT_TRUE (bus.isAttached ());
    ASSERT_NE (counter.base, nullptr);
    const auto prefix = objects.prefix.toStdString ();

    // All writers share row 0, so every ring has several writers at once; one more writer is
    // killed while it hammers, wherever it happens to be in a record.
    std::vector<std::unique_ptr<BusPeerProcess>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back (std::make_unique<BusPeerProcess> (
            std::vector<std::string>{prefix, "hammer", "0", std::to_string (kPublishesPerWriter)}));
    BusPeerProcess victim ({prefix, "hammer", "0", "100000000"});

    Tally tally;
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
        readers.emplace_back (
            [&]
            {
                MailboxReaderState strict[4], fallback[4];
                std::int64_t newestSeen[4] = {};
                for (long round = 0; round < 50'000'000 && !stop.load (); ++round)
                {
                    for (int k = 0; k < 4; ++k)
                        checkRing (bus.getSegment ()->buses[k], newestSeen[k], strict[k], fallback[k], tally);
                    tally.rounds++;
                }
            });

    for (auto& w : writers)
        ASSERT_TRUE (w->send ('g'));
    ASSERT_TRUE (victim.send ('g'));

    ASSERT_EQ (victim.readLine (), "running");
    victim.killNow ();
    const int victimStatus = victim.waitForExit ();
    EXPECT_TRUE (WIFSIGNALED (victimStatus) && WTERMSIG (victimStatus) == SIGKILL);
    const long roundsAtKill = tally.rounds.load ();

    for (auto& w : writers)
    {
        auto line = w->readLine ();
        if (line == "running")
            line = w->readLine ();
        EXPECT_EQ (line, "done");
        EXPECT_EQ (w->waitForExit (), 0);
    }

    // The readers went on after the kill, whatever the victim left half-written.
    for (int spin = 0; spin < 1'000'000'000 && tally.rounds.load () < roundsAtKill + 20; ++spin)
        std::this_thread::yield ();

    stop = true;
    for (auto& r : readers)
        r.join ();

    EXPECT_EQ (tally.inconsistent.load (), 0);
    EXPECT_GT (tally.strictHits.load (), 0);
    EXPECT_GT (tally.fallbackHits.load (), 0);
    EXPECT_GE (tally.rounds.load (), roundsAtKill + 20);

    // Each writer's publishes reached every ring of the row.
    for (int k = 0; k < 4; ++k)
        EXPECT_GE (bus.getSegment ()->buses[k].writeCount.load (),
                   (std::uint64_t) kWriters * kPublishesPerWriter);
}
} // namespace

// The same contest between threads of one process (instances in one host), where the thread
// sanitizer can watch every access to the rings.
TEST (BusStress, WriterThreadsNeverHandAReaderThreadATornRecord)
{
    OwnSharedObjects objects;
    constexpr int kThreadPublishes = 40000;
    std::atomic<std::uint64_t> counter{0};
    std::atomic<int> writersLeft{2}, readersReady{0};
    Tally tally;

    SharedAudioBusManager readerBus;
    ASSERT_TRUE (readerBus.isAttached ());

    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
        threads.emplace_back (
            [&]
            {
                SharedAudioBusManager bus;
                while (readersReady.load () < 2)
                    std::this_thread::yield ();
                for (int i = 0; i < kThreadPublishes && bus.isAttached (); ++i)
                {
                    const auto v = counter.fetch_add (1, std::memory_order_relaxed);
                    bus.publish (stress::positionFor (v), stress::numSamplesFor (v), stress::peakFor (v),
                                 stress::peakFor (v), 0);
                }
                writersLeft--;
            });

    for (int t = 0; t < 2; ++t)
        threads.emplace_back (
            [&]
            {
                MailboxReaderState strict[4], fallback[4];
                std::int64_t newestSeen[4] = {};
                readersReady++;
                const auto round = [&]
                {
                    for (int k = 0; k < 4; ++k)
                        checkRing (readerBus.getSegment ()->buses[k], newestSeen[k], strict[k], fallback[k],
                                   tally);
                };
                for (long r = 0; r < 50'000'000 && writersLeft.load () > 0; ++r)
                    round ();
                // Two more over the finished rings: on two cores the writers may lap every
                // window a reader looks back into while it runs.
                round ();
                round ();
            });

    for (auto& t : threads)
        t.join ();

    EXPECT_EQ (tally.inconsistent.load (), 0);
    EXPECT_GT (tally.strictHits.load (), 0);
    EXPECT_EQ (readerBus.getSegment ()->buses[3].writeCount.load (), 2u * kThreadPublishes);
}
