// The audio-thread paths of the bus allocate nothing.

#include "AllocationCounter.h"
#include "BusColumnReader.h"
#include "OwnSharedObjects.h"

#include <gtest/gtest.h>

namespace
{
TEST (BusRealtime, PublishingAndColumnReadsDoNotAllocate)
{
    OwnSharedObjects objects;
    SharedAudioBusManager send, receiver;
    ASSERT_TRUE (send.isAttached () && receiver.isAttached ());
    BusColumnReader reader;
    MailboxReadReport report;
    long delivered = 0;

    // Counting starts once the bus objects, both managers and the reader exist, so their set-up
    // stays outside the measured stretch.
    AllocationCounter counter;
    for (int block = 0; block < 2000; ++block)
    {
        // Blocks 0, 700 and 1400 publish and read with no known position; block 3, for example,
        // uses position 768.
        const std::int64_t position = block % 700 == 0 ? quorrin::kUnknownPosition : block * 256;
        send.storeSampleRateIfChanged (block < 1000 ? 48000.0 : 44100.0);
        send.publish (position, 256, 0.5f, 0.25f, block % 4);

        report = {};
        const auto timeline =
            (block / 100) % 2 == 0 ? BusColumnReader::Timeline::standing : BusColumnReader::Timeline::rolling;
        // The row read moves on every 500 blocks while publishing cycles through rows 0 to 3, so
        // each row is read in turn.
        if (reader.readColumn (receiver, (block / 500) % 4, position, 256, 96000, 2, timeline, report) > 0.0f)
            ++delivered;
    }
    const long allocated = counter.count ();

    EXPECT_EQ (allocated, 0);
    EXPECT_GT (delivered, 1000); // the loop really went through the delivering paths
}
} // namespace
