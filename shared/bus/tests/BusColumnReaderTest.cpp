#include "BusColumnReader.h"
#include "OwnSharedObjects.h"
#include "QWSharedMemory.h"

#include <gtest/gtest.h>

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

    float read (int r, std::int64_t position, int numSamples, int channels, int lookahead = 0)
    {
        report = {};
        return reader.readColumn (bus, r, position, numSamples, lookahead, channels,
                                  BusColumnReader::Window::aroundBlock, report);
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
    EXPECT_EQ (report.mode, 'S');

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
    read (0, kNow, 512, 2);
    bus.publish (kNow + 768, 512, 0.5f, 0.5f, 1);

    // A smaller block keeps A = 512 + 256.
    EXPECT_FLOAT_EQ (read (0, kNow, 256, 2), 0.5f);
    EXPECT_EQ (reader.getMaxBlockLength (), 512);

    reader.prepare (bus, 0); // now A = 256 + 128
    bus.publish (kNow + 768, 512, 0.5f, 0.5f, 1);
    EXPECT_EQ (read (0, kNow, 256, 2), 0.0f);
    EXPECT_EQ (report.hits, 0);
    EXPECT_EQ (report.found, 1);

    // The lookahead reaches into the past only.
    bus.publish (kNow - 384 - 1000, 256, 0.25f, 0.0f, 1);
    EXPECT_FLOAT_EQ (read (0, kNow, 256, 2, 1000), 0.25f);
    EXPECT_FLOAT_EQ (read (0, kNow, 256, 2, 999), 0.0f);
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

TEST_F (ColumnFixture, FallbackWhenEitherSideHasNoPosition)
{
    read (2, kNow, 64, 2);
    bus.publish (kUnknownPosition, 64, 0.5f, 0.0f, 3);

    int delivered = 0;
    for (int block = 0; block < 20; ++block)
        if (read (2, kNow, 64, 2) > 0.0f)
            ++delivered;

    EXPECT_EQ (delivered, 9);
    EXPECT_EQ (report.mode, 'F');
    EXPECT_EQ (report.dataMask, 1u << 14);
    EXPECT_EQ (report.hitMask, 0u);
}

TEST (BusColumnReader, NotAttachedReadsNothing)
{
    OwnSharedObjects objects;
    QWSharedMemory shortObject (SharedAudioBusManager::kObjectName, 100);
    SharedAudioBusManager bus;
    BusColumnReader reader;
    MailboxReadReport report;

    EXPECT_EQ (reader.readColumn (bus, 0, kNow, 512, 0, 2, BusColumnReader::Window::aroundBlock, report),
               0.0f);
    EXPECT_EQ (report.reads, 0);
    EXPECT_EQ (report.mode, 'E');
}
} // namespace
