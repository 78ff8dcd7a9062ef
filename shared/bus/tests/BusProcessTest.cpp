#include "BusColumnReader.h"
#include "BusPeerProcess.h"
#include "OwnSharedObjects.h"
#include "PeakMailbox.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{
using quorrin::kUnknownPosition;
constexpr std::int64_t kAt = 960000;

std::string prefixOf (const OwnSharedObjects& objects)
{
    return objects.prefix.toStdString ();
}

TEST (BusAcrossProcesses, TwoProcessesOpenTheBusAndExactlyOneInitialises)
{
    for (int round = 0; round < 4; ++round)
    {
        OwnSharedObjects objects;

        // Nothing exists yet: both race for the exclusive create, the resize and the init.
        BusPeerProcess first ({prefixOf (objects), "attach"});
        BusPeerProcess second ({prefixOf (objects), "attach"});
        ASSERT_TRUE (first.started () && second.started ());

        // Both are parked on their stdin: release them together.
        first.send ('g');
        second.send ('g');
        const auto a = first.readLine ();
        const auto b = second.readLine ();

        EXPECT_EQ (a.rfind ("attached=1", 0), 0u) << a;
        EXPECT_EQ (b.rfind ("attached=1", 0), 0u) << b;
        const int initialisers = (a == "attached=1 init=1") + (b == "attached=1 init=1");
        EXPECT_EQ (initialisers, 1) << a << " / " << b;

        first.closeInput ();
        second.closeInput ();
        EXPECT_EQ (first.waitForExit (), 0);
        EXPECT_EQ (second.waitForExit (), 0);

        // The segment outlives both processes, ready.
        SharedAudioBusManager later;
        ASSERT_TRUE (later.isAttached ());
        EXPECT_FALSE (later.didInitialise ());
        EXPECT_EQ (later.getSegment ()->initState.load (), 2);
    }
}

TEST (BusAcrossProcesses, PublisherAndReaderMeetInsideTheTimelineWindow)
{
    OwnSharedObjects objects;
    SharedAudioBusManager bus;
    BusColumnReader reader;
    MailboxReadReport report;
    ASSERT_TRUE (bus.isAttached ());
    const auto roll = [&] (std::int64_t position)
    {
        report = {};
        return reader.readColumn (bus, 1, position, 512, 0, 2, BusColumnReader::Timeline::rolling, report);
    };
    roll (kAt - 512); // first block: column 1's baselines

    // Send number 3 (row 2) reaches Receiver number 2 (column 1) through ring 9. The window of
    // the block at kAt reaches 768 samples back, up to just before the block.
    BusPeerProcess inside ({prefixOf (objects), "publish", "2", std::to_string (kAt - 768), "0", "1", "0.3"});
    ASSERT_EQ (inside.readLine (), "published 1");
    BusPeerProcess outside (
        {prefixOf (objects), "publish", "2", std::to_string (kAt + 511), "0", "1", "0.9"});
    ASSERT_EQ (outside.readLine (), "published 1");

    EXPECT_FLOAT_EQ (roll (kAt), 0.3f);
    EXPECT_EQ (report.hitMask, 1u << 9);
    EXPECT_EQ (report.lead, 511);
    EXPECT_EQ (report.mode, 'S');

    // One block on, the first record has left the window and the second has come into it.
    EXPECT_FLOAT_EQ (roll (kAt + 512), 0.9f);

    // A Receiver that moves elsewhere on the timeline starts a new pass: it hears neither.
    EXPECT_EQ (roll (kAt + 100000), 0.0f);
    EXPECT_EQ (roll (kAt + 100512), 0.0f);
    EXPECT_EQ (report.hits, 0);
}

TEST (BusAcrossProcesses, WithoutPositionsTheReaderHearsTheNewestRecordUntilTheRingStops)
{
    // A Send without positions (another host's) and a Receiver whose host plays.
    OwnSharedObjects objects;
    SharedAudioBusManager bus;
    BusColumnReader reader;
    MailboxReadReport report;
    ASSERT_TRUE (bus.isAttached ());
    std::int64_t position = kAt;
    reader.readColumn (bus, 3, position, 256, 0, 1, BusColumnReader::Timeline::rolling, report);

    BusPeerProcess send ({prefixOf (objects), "publish", "0", "unknown", "0", "1", "0.5"});
    ASSERT_EQ (send.readLine (), "published 1");

    auto deliveredReads = [&]
    {
        int delivered = 0;
        for (int block = 0; block < 15; ++block)
        {
            report = {};
            position += 256;
            if (reader.readColumn (bus, 3, position, 256, 0, 1, BusColumnReader::Timeline::rolling, report) ==
                0.5f)
                ++delivered;
            else
                EXPECT_EQ (report.mode, 'F');
        }
        return delivered;
    };

    EXPECT_EQ (deliveredReads (), 9); // the read that sees the move and eight more

    send.send ('p'); // the ring moves again
    ASSERT_EQ (send.readLine (), "published 2");
    EXPECT_EQ (deliveredReads (), 9);
}

TEST (BusAcrossProcesses, WriterKilledInTheMiddleOfARecordNeverStallsAReader)
{
    OwnSharedObjects objects;
    SharedAudioBusManager bus;
    ASSERT_TRUE (bus.isAttached ());
    auto& seg = *bus.getSegment ();

    BusPeerProcess victim ({prefixOf (objects), "stuck", "0", "10"});
    BusPeerProcess lonelyVictim ({prefixOf (objects), "stuck", "1", "0"});
    ASSERT_EQ (victim.readLine (), "stuck");
    ASSERT_EQ (lonelyVictim.readLine (), "stuck");
    victim.killNow ();
    lonelyVictim.killNow ();
    const int status = victim.waitForExit ();
    ASSERT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == SIGKILL);
    lonelyVictim.waitForExit ();

    ASSERT_EQ (seg.buses[0].writeCount.load (), 11u);
    ASSERT_EQ (seg.buses[0].ring[10].seq.load (), 21u); // left odd for good

    // The half-written record is skipped; the one before it is the newest.
    MailboxReaderState state;
    MailboxReadReport report;
    float out[2];
    EXPECT_TRUE (PeakMailbox::readWindow (seg.buses[0], 1009, 0, 0, out, state, &report));
    EXPECT_FLOAT_EQ (out[0], 0.5f);
    EXPECT_EQ (report.lead, 0);
    EXPECT_TRUE (PeakMailbox::readWindow (seg.buses[0], kUnknownPosition, 0, 0, out, state, &report));
    EXPECT_FLOAT_EQ (out[0], 0.5f);

    // A ring holding nothing but the dead writer's record reads as torn silence.
    report = {};
    EXPECT_FALSE (PeakMailbox::readWindow (seg.buses[4], kUnknownPosition, 0, 0, out, state, &report));
    EXPECT_EQ (report.mode, 'T');
    EXPECT_EQ (out[0], 0.0f);

    // Other writers carry on around the dead cell: the next lap leaves it alone (a late writer
    // could still be inside it), the lap after writes it whole again.
    BusColumnReader reader;
    report = {};
    reader.readColumn (bus, 0, 5000, 64, 0, 2, BusColumnReader::Timeline::standing, report);
    for (int i = 0; i < 3 * 256; ++i)
    {
        bus.publish (5000 + i, 64, 0.25f, 0.25f, 0);
        report = {};
        ASSERT_FLOAT_EQ (
            reader.readColumn (bus, 0, 5000 + i, 64, 0, 2, BusColumnReader::Timeline::standing, report),
            0.25f)
            << i;
        if (i == 256)
        {
            ASSERT_EQ (seg.buses[0].ring[10].seq.load (), 21u) << "still left alone";
        }
    }
    EXPECT_EQ (seg.buses[0].ring[10].seq.load () % 2, 0u);
}
} // namespace
