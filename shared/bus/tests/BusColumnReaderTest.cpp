#include "BusColumnReader.h"
#include "OwnSharedObjects.h"
#include "QWSharedMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using quorrin::kUnknownPosition;
constexpr std::int64_t kNow = 48000;

struct ColumnFixture : ::testing::Test
{
    OwnSharedObjects objects;
    SharedAudioBusManager bus;
    BusColumnReader reader;
    MailboxReadReport report;

    float read (int r, std::int64_t position, int numSamples, int channels, int lookahead = 0,
                BusColumnReader::Timeline timeline = BusColumnReader::Timeline::standing)
    {
        report = {};
        return reader.readColumn (bus, r, position, numSamples, lookahead, channels, timeline, report);
    }

    float roll (std::int64_t position, int numSamples = 512, int lookahead = 0)
    {
        return read (0, position, numSamples, 2, lookahead, BusColumnReader::Timeline::rolling);
    }
};

TEST_F (ColumnFixture, StereoTakesBothChannelsMonoOnlyTheFirst)
{
    ASSERT_TRUE (bus.isAttached ());
    read (1, kNow, 512, 2); // first block: the column's baselines move to now

    bus.publish (kNow, 512, 0.2f, 0.6f, 2); // Send row 2 reaches Receiver column 1 through ring 9
    bus.publish (kNow, 512, 0.1f, 0.3f, 0); // and row 0 through ring 1

    EXPECT_FLOAT_EQ (read (1, kNow, 512, 2), 0.6f);
    EXPECT_EQ (report.reads, 4);
    EXPECT_EQ (report.found, 2);
    EXPECT_EQ (report.hits, 2);
    EXPECT_EQ (report.hitMask, (1u << 1) | (1u << 9));
    EXPECT_EQ (report.dataMask, (1u << 1) | (1u << 9));
    EXPECT_EQ (report.mode, 'A'); // a stopped host: by arrival

    EXPECT_FLOAT_EQ (read (1, kNow, 512, 1), 0.2f);
    EXPECT_EQ (read (1, kNow, 512, 0), 0.0f);
    EXPECT_EQ (report.reads, 4); // still reads, to keep the reader states moving
}

TEST_F (ColumnFixture, ColumnChangeIgnoresRecordsPublishedBeforeIt)
{
    bus.publish (kNow, 512, 0.9f, 0.9f, 2); // before the first block: never heard
    EXPECT_EQ (read (1, kNow, 512, 2), 0.0f);
    EXPECT_EQ (report.found, 0);

    bus.publish (kNow, 512, 0.4f, 0.4f, 2);
    EXPECT_FLOAT_EQ (read (1, kNow, 512, 2), 0.4f);
    EXPECT_EQ (report.hitMask, 1u << 9);

    // Ring 8 holds both records, published while column 1 was chosen.
    EXPECT_EQ (read (0, kNow, 512, 2), 0.0f);
    EXPECT_EQ (report.found, 0);
    bus.publish (kNow, 512, 0.3f, 0.3f, 2);
    EXPECT_FLOAT_EQ (read (0, kNow, 512, 2), 0.3f);
    EXPECT_EQ (report.hitMask, 1u << 8);
}

TEST_F (ColumnFixture, HalfWindowFollowsTheLargestBlockSincePrepare)
{
    // While the host plays, the window runs from 1.5 of the largest blocks plus the lookahead
    // behind the block up to just before it.
    roll (kNow);
    bus.publish (kNow + 512 - 768, 512, 0.5f, 0.5f, 1);

    // A smaller block keeps A = 512 + 256.
    EXPECT_FLOAT_EQ (roll (kNow + 512, 256), 0.5f);
    EXPECT_EQ (reader.getMaxBlockLength (), 512);

    for (const int lookahead : {0, 1000})
    {
        reader.prepare (bus, 0); // now A = 256 + 128
        roll (kNow, 256, lookahead);
        bus.publish (kNow + 256 - 384 - lookahead - 1, 256, 0.5f, 0.5f, 1);
        bus.publish (kNow + 256 - 384 - lookahead, 256, 0.25f, 0.0f, 1);
        bus.publish (kNow + 256, 256, 0.75f, 0.0f, 1); // the next block's own: not yet
        EXPECT_FLOAT_EQ (roll (kNow + 256, 256, lookahead), 0.25f) << lookahead;
        EXPECT_EQ (report.lead, 0) << lookahead;
        EXPECT_FLOAT_EQ (roll (kNow + 512, 256, lookahead), 0.75f) << lookahead;
    }
}

TEST_F (ColumnFixture, PrepareReadsTheColumnFromTheRingsCurrentCountsOn)
{
    for (int i = 0; i < 3; ++i)
        bus.publish (1000 + i, 64, 0.5f, 0.25f, 1); // row 1: rings 4 to 7
    read (1, kNow, 64, 2);
    reader.readerState (1).staleReads = 4;

    bus.publish (kNow, 64, 0.5f, 0.25f, 1);
    reader.prepare (bus, 1);

    for (int i = 0; i < BusColumnReader::kRingsInColumn; ++i)
    {
        const std::uint64_t expected = i == 1 ? 4 : 0; // ring 1 + 4i; only ring 5 is in row 1
        EXPECT_EQ (reader.readerState (i).baseline, expected) << i;
        EXPECT_EQ (reader.readerState (i).lastCount, expected) << i;
        EXPECT_EQ (reader.readerState (i).staleReads, 0) << i;
    }
    EXPECT_EQ (read (1, kNow, 64, 2), 0.0f); // the record of before the prepare is not heard
    EXPECT_EQ (report.found, 0);
}

TEST_F (ColumnFixture, FallbackWhenTheSendHasNoPositionWhileTheHostPlays)
{
    roll (kNow, 64);
    bus.publish (kUnknownPosition, 64, 0.5f, 0.0f, 0);

    int delivered = 0;
    for (int block = 1; block <= 20; ++block)
        if (roll (kNow + block * 64, 64) > 0.0f)
            ++delivered;

    EXPECT_EQ (delivered, 9);
    EXPECT_EQ (report.mode, 'F');
    EXPECT_EQ (report.dataMask, 1u); // ring 0
    EXPECT_EQ (report.hitMask, 0u);
}

TEST_F (ColumnFixture, WithoutAPlayingTimelineRecordsCountByWhenTheyCame)
{
    // Stopped at a position, or with none at all, records count from the block that finds them
    // for 1.5 blocks: whatever position they carry, or none.
    for (const std::int64_t at : {kNow, (std::int64_t) 0, kUnknownPosition})
    {
        reader.prepare (bus, 2);
        read (2, at, 64, 2);
        bus.publish (kUnknownPosition, 64, 0.5f, 0.0f, 3);
        bus.publish (kNow - 100000, 64, 0.25f, 0.0f, 3);
        EXPECT_FLOAT_EQ (read (2, at, 64, 2), 0.5f) << at;
        EXPECT_EQ (report.mode, 'A') << at;
        EXPECT_EQ (report.hitMask, 1u << 14) << at;
        EXPECT_FLOAT_EQ (read (2, at, 64, 2), 0.5f) << at;
        EXPECT_EQ (read (2, at, 64, 2), 0.0f) << at;
    }
}

// Hosts play the same positions again and again: a replay after an edit, a loop, a relocation.
// Only the records of the pass the reader is in count.
TEST_F (ColumnFixture, AReplayHearsOnlyTheVoiceOfItsOwnPass)
{
    constexpr int kBlocks = 40;
    for (int pass = 0; pass < 2; ++pass)
    {
        int heard = 0;
        for (int b = 0; b < kBlocks; ++b)
        {
            const std::int64_t position = kNow + b * 512;
            // The Send runs before the Receiver in odd blocks, after it in even ones.
            if (b % 2 == 1)
                bus.publish (position, 512, pass == 0 ? 0.5f : 0.0f, 0.0f, 1);
            if (roll (position, 512, 4800) > 0.0f)
                ++heard;
            if (b % 2 == 0)
                bus.publish (position, 512, pass == 0 ? 0.5f : 0.0f, 0.0f, 1);
        }
        // The voice is heard from the second block on in the first pass; silenced in the
        // second, nothing of the first pass is heard there.
        EXPECT_EQ (heard, pass == 0 ? kBlocks - 1 : 0) << pass;
    }
}

TEST_F (ColumnFixture, ANewPassTakesTheSendsFirstBlockWhicheverRanFirst)
{
    // A relocation back to kNow, a transport start at kNow, a lookahead change at kNow.
    struct Row
    {
        const char* name;
        BusColumnReader::Timeline before;
        std::int64_t beforePosition;
        int beforeLookahead;
    } rows[] = {
        {"relocation back", BusColumnReader::Timeline::rolling, kNow + 100000, 0},
        {"relocation ahead", BusColumnReader::Timeline::rolling, kNow - 100000, 0},
        {"transport start", BusColumnReader::Timeline::standing, kNow, 0},
        {"lookahead change", BusColumnReader::Timeline::rolling, kNow - 512, 2400},
    };

    for (const auto& row : rows)
        for (const bool sendFirst : {true, false})
        {
            reader.prepare (bus, 0);
            read (0, row.beforePosition, 512, 2, row.beforeLookahead, row.before);
            // The Send's last block of the pass before, after the reader's: never heard again.
            // (A stopped Send's block stands where the transport starts, like its first one.)
            if (row.before == BusColumnReader::Timeline::rolling)
                bus.publish (row.beforePosition, 512, 0.9f, 0.9f, 1);
            if (sendFirst)
                bus.publish (kNow, 512, 0.5f, 0.5f, 1);
            roll (kNow);
            if (!sendFirst)
                bus.publish (kNow, 512, 0.5f, 0.5f, 1);
            bus.publish (kNow + 512, 512, 0.0f, 0.0f, 1);
            EXPECT_FLOAT_EQ (roll (kNow + 512), 0.5f) << row.name << (sendFirst ? ", Send first" : "");
        }
}

TEST_F (ColumnFixture, AStandingTimelineHoldsALiveRecordForTheWindowThenLetsGo)
{
    // A stopped host that keeps running blocks with live input: every record stands at the
    // same position. A loud one counts from the block that finds it for 1.5 blocks plus the
    // lookahead (512 + 256 + 2048 samples), then no more.
    read (0, kNow, 512, 2, 2048);
    bus.publish (kNow, 512, 0.5f, 0.5f, 1);
    std::vector<float> levels;
    for (int b = 0; b < 9; ++b)
    {
        levels.push_back (read (0, kNow, 512, 2, 2048));
        bus.publish (kNow, 512, 0.0f, 0.0f, 1);
    }
    EXPECT_EQ (levels, (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f}));

    // Playing from there, the live records of before the start no longer count.
    bus.publish (kNow, 512, 0.7f, 0.7f, 1);
    read (0, kNow, 512, 2, 2048);
    roll (kNow, 512, 2048);
    EXPECT_EQ (roll (kNow + 512, 512, 2048), 0.0f);
}

TEST (BusColumnReader, NotAttachedReadsNothing)
{
    OwnSharedObjects objects;
    QWSharedMemory shortObject (SharedAudioBusManager::kObjectName, 100);
    SharedAudioBusManager bus;
    BusColumnReader reader;
    MailboxReadReport report;

    EXPECT_EQ (reader.readColumn (bus, 0, kNow, 512, 0, 2, BusColumnReader::Timeline::standing, report),
               0.0f);
    EXPECT_EQ (report.reads, 0);
    EXPECT_EQ (report.mode, 'E');
}
} // namespace
