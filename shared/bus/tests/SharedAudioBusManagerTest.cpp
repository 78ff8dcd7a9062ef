/*
 * Checks how SharedAudioBusManager attaches to the shared segment and writes peak records into it.
 * Most tests start from OwnSharedObjects, and several then map the object themselves through
 * QWSharedMemory to plant a state before the manager exists and to inspect the same bytes
 * afterwards. Attaching covers a new, a populated, a short and a half-initialised segment.
 * Publishing covers the choice of rings, the sequence numbers and cells that are still in use.
 */
#include "SharedAudioBusManager.h"
#include "OwnSharedObjects.h"
#include "PeakMailbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using quorrin::kUnknownPosition;

// Views the mapping in place, so base must be non-null and the object at least as large as the
// segment for fields near its end.
SharedAudioBusSegment& segmentOf (QWSharedMemory& shm)
{
    return *static_cast<SharedAudioBusSegment*> (shm.base);
}

// Initialising resets the live fields one by one instead of clearing the whole object, so junk in
// reserved bytes and padding has to survive.
TEST (SharedAudioBusManager, FirstInstanceInitialisesOnlyTheFieldsItOwns)
{
    OwnSharedObjects objects;

    // Left by a creator that died before initialising: reserved bytes and padding hold junk.
    QWSharedMemory pre (SharedAudioBusManager::kObjectName, (int) sizeof (SharedAudioBusSegment));
    ASSERT_NE (pre.base, nullptr);
    auto& raw = segmentOf (pre);
    std::memset (raw.reserved, 0xAB, sizeof (raw.reserved));
    std::memset (raw.buses[3].reserved, 0xCD, sizeof (raw.buses[3].reserved));
    std::memset (raw.buses[7].ring[9].padding, 0xEF, sizeof (raw.buses[7].ring[9].padding));
    // Junk in fields that the initialiser does own: these must come back reset. initState is left
    // alone, so the manager still finds the segment uninitialised.
    raw.buses[2].writeCount.store (77);
    raw.buses[2].ring[5].seq.store (12);
    raw.presence[100].instanceId.store (99);

    SharedAudioBusManager manager;
    ASSERT_TRUE (manager.isAttached ());
    EXPECT_TRUE (manager.didInitialise ());
    // Pins the layout: the presence table starts 8 bytes into the segment.
    EXPECT_EQ ((void*) manager.getPresenceTable (),
               (void*) (static_cast<char*> ((void*) manager.getSegment ()) + 8));

    const auto& seg = *manager.getSegment ();
    // 2 means initialised; 1 is the state while an initialiser is at work.
    EXPECT_EQ (seg.initState.load (), 2);
    EXPECT_EQ (seg.magic.load (), 0x51524E38u);

    for (const auto& bus : seg.buses)
    {
        EXPECT_EQ (bus.writeCount.load (), 0u);
        EXPECT_EQ (bus.sampleRate.load (), 0.0);
        for (const auto& record : bus.ring)
        {
            ASSERT_EQ (record.seq.load (), 0u);
            // An empty record holds kUnknownPosition, which the initialiser has to write into each
            // of the 256 cells of every ring.
            ASSERT_EQ (record.position.load (), kUnknownPosition);
        }
    }
    for (const auto& entry : seg.presence)
        ASSERT_EQ (entry.instanceId.load (), 0u);

    // raw maps the same object as the manager, so it shows what initialising left in place.
    EXPECT_EQ (raw.reserved[0], 0xAB);
    EXPECT_EQ (raw.reserved[55], 0xAB);
    EXPECT_EQ (raw.buses[3].reserved[47], 0xCD);
    EXPECT_EQ (raw.buses[7].ring[9].padding[3], 0xEF);
}

TEST (SharedAudioBusManager, LaterInstanceKeepsContents)
{
    OwnSharedObjects objects;
    SharedAudioBusManager first;
    ASSERT_TRUE (first.isAttached ());

    // Bus 1 owns rings 4 to 7, so the three records land in cells 0 to 2 there, and cell 2 holds
    // position 1002.
    for (int i = 0; i < 3; ++i)
        first.publish (1000 + i, 64, 0.5f, 0.25f, 1);

    SharedAudioBusManager second;
    ASSERT_TRUE (second.isAttached ());
    EXPECT_FALSE (second.didInitialise ());
    EXPECT_EQ (second.getSegment ()->buses[4].writeCount.load (), 3u);
    EXPECT_EQ (second.getSegment ()->buses[4].ring[2].position.load (), 1002);
}

TEST (SharedAudioBusManager, ShortObjectLeavesTheInstanceIdleAndUntouched)
{
    OwnSharedObjects objects;
    // One byte short of the segment's 142,400. Attaching anyway would let accesses run past the
    // end of the object.
    QWSharedMemory pre (SharedAudioBusManager::kObjectName, (int) sizeof (SharedAudioBusSegment) - 1);
    ASSERT_NE (pre.base, nullptr);
    ASSERT_EQ (pre.size, 142399);

    SharedAudioBusManager manager;
    EXPECT_FALSE (manager.isAttached ());
    EXPECT_EQ (manager.getSegment (), nullptr);
    EXPECT_EQ (manager.getPresenceTable (), nullptr);

    // Every call on an unattached manager must be a no-op; the byte scan below shows that nothing
    // reached the object.
    manager.publish (0, 64, 1.0f, 1.0f, 0);
    manager.storeSampleRate (48000.0);
    manager.storeSampleRateIfChanged (44100.0);

    const auto* bytes = static_cast<const unsigned char*> (pre.base);
    for (int i = 0; i < pre.size; ++i)
        ASSERT_EQ (bytes[i], 0) << i;
}

// The constructor's own wait: about 500 x 1 ms, once, then it goes on with the segment.
TEST (SharedAudioBusManager, InitialiserThatDiedHalfWayDelaysAttachButDoesNotPreventIt)
{
    OwnSharedObjects objects;
    QWSharedMemory pre (SharedAudioBusManager::kObjectName, (int) sizeof (SharedAudioBusSegment));
    ASSERT_NE (pre.base, nullptr);
    // State 1 with nobody left to finish it, so the wait has to run out.
    segmentOf (pre).initState.store (1);
    // A marker that shows whether the manager resets the rings after waiting. It must not: state,
    // magic and contents stay as found.
    segmentOf (pre).buses[0].ring[0].position.store (4242);

    SharedAudioBusManager manager;
    EXPECT_TRUE (manager.isAttached ());
    EXPECT_FALSE (manager.didInitialise ());
    EXPECT_EQ (segmentOf (pre).initState.load (), 1);
    EXPECT_EQ (segmentOf (pre).magic.load (), 0u);
    EXPECT_EQ (segmentOf (pre).buses[0].ring[0].position.load (), 4242);
}

// A writer a lap behind may still be inside a cell when the next lap reaches it: its late
// field stores would land on the newer record under a valid sequence number.
TEST (SharedAudioBusManager, PublishLeavesACellThatALateWriterIsStillFillingAlone)
{
    OwnSharedObjects objects;
    SharedAudioBusManager manager;
    ASSERT_TRUE (manager.isAttached ());
    auto& ring = manager.getSegment ()->buses[0];

    // Record 10 is being written (seq odd) while the ring has gone a whole lap further.
    auto& cell = ring.ring[10];
    // 21 is 2 * 10 + 1, the claim on record 10.
    cell.seq.store (21);
    cell.position.store (777);
    // The next index is 266, and 266 & 255 is 10, so the publish below meets the busy cell.
    ring.writeCount.store (10 + 256);

    manager.publish (5000, 64, 0.5f, 0.5f, 0);
    // The counter still advances although the record is dropped, so later records keep their
    // places.
    EXPECT_EQ (ring.writeCount.load (), 267u);
    EXPECT_EQ (cell.seq.load (), 21u) << "the newer lap must not enter the cell";
    EXPECT_EQ (cell.position.load (), 777);

    // The late writer finishes; a reader looking for record 266 finds no such record.
    cell.seq.store (22);
    MailboxReaderState state;
    MailboxReadReport report;
    float out[2];
    EXPECT_FALSE (PeakMailbox::readWindow (ring, 5000, 1000, 0, out, state, &report));

    // A cell holding a newer lap that the counter allows is left alone too (record 11's
    // writer is the one lagging); one the counter does not allow is garbage and is taken.
    auto& next = ring.ring[11].seq;
    // Record 523 shares cell 11 and its finished number is 1048. A counter of 524 allows it; 523
    // does not.
    next.store (2 * (11 + 512) + 2);
    ring.writeCount.store (11 + 512 + 1);
    EXPECT_FALSE (SharedAudioBusManager::claimCell (next, 11, ring.writeCount));
    EXPECT_EQ (next.load (), 2u * (11 + 512) + 2);
    ring.writeCount.store (11 + 512);
    EXPECT_TRUE (SharedAudioBusManager::claimCell (next, 11, ring.writeCount));
    // A successful claim leaves the odd number of the record about to be written, here 23.
    EXPECT_EQ (next.load (), 2u * 11 + 1);
}

// A bus index b selects rings 4b to 4b + 3, so bus 3 fills rings 12 to 15 and leaves the others
// empty.
TEST (SharedAudioBusManager, PublishWritesOneRecordIntoEachRingOfTheRow)
{
    OwnSharedObjects objects;
    SharedAudioBusManager manager;
    ASSERT_TRUE (manager.isAttached ());
    auto& seg = *manager.getSegment ();

    manager.publish (123456, 512, 0.5f, 0.25f, 3);

    for (int k = 0; k < 16; ++k)
    {
        const bool inRow = k >= 12;
        EXPECT_EQ (seg.buses[k].writeCount.load (), inRow ? 1u : 0u) << k;

        if (inRow)
        {
            const auto& r = seg.buses[k].ring[0];
            // Record 0 is finished with 2 * (0 + 1).
            EXPECT_EQ (r.seq.load (), 2u);
            EXPECT_EQ (r.position.load (), 123456);
            EXPECT_EQ (r.numSamples.load (), 512);
            EXPECT_EQ (r.peak0.load (), 0.5f);
            EXPECT_EQ (r.peak1.load (), 0.25f);
        }
    }

    // Exactly one lap: indices 0 to 255, the last of them finished with 2 * 256 = 512.
    for (int i = 1; i <= 256; ++i)
        manager.publish (i, 64, 0.1f, 0.0f, 0);

    EXPECT_EQ (seg.buses[0].writeCount.load (), 256u);
    EXPECT_EQ (seg.buses[0].ring[255].seq.load (), 512u);
    manager.publish (kUnknownPosition, 64, 0.7f, 0.0f, 0); // the 257th goes back into cell 0
    // Record 256 reuses cell 0 with 2 * 257 = 514, so a reader can tell it from record 0.
    EXPECT_EQ (seg.buses[2].ring[0].seq.load (), 514u);
    EXPECT_EQ (seg.buses[2].ring[0].position.load (), kUnknownPosition);
    EXPECT_EQ (seg.buses[2].writeCount.load (), 257u);

    // Bus indices outside 0..3 publish nothing.
    manager.publish (1, 64, 0.1f, 0.0f, 4);
    manager.publish (1, 64, 0.1f, 0.0f, -1);
    std::uint64_t total = 0;
    for (const auto& bus : seg.buses)
        total += bus.writeCount.load ();
    // Four records from bus 3 and 257 in each of the four rings of bus 0: 1032 in all, so the two
    // rejected calls added nothing.
    EXPECT_EQ (total, 4u + 4u * 257u);
}

TEST (SharedAudioBusManager, SampleRateStampGoesIntoAllRingsWhenRingZeroDiffers)
{
    OwnSharedObjects objects;
    SharedAudioBusManager manager;
    ASSERT_TRUE (manager.isAttached ());
    auto& buses = manager.getSegment ()->buses;

    manager.storeSampleRate (44100.0);
    for (const auto& bus : buses)
        EXPECT_EQ (bus.sampleRate.load (), 44100.0);

    // A deviating rate in ring 9 shows which rings are written: it survives while ring 0 agrees
    // and disappears once ring 0 differs.
    buses[9].sampleRate.store (96000.0);
    manager.storeSampleRateIfChanged (44100.0); // ring 0 agrees: nothing is written
    EXPECT_EQ (buses[9].sampleRate.load (), 96000.0);

    manager.storeSampleRateIfChanged (48000.0);
    for (const auto& bus : buses)
        EXPECT_EQ (bus.sampleRate.load (), 48000.0);

    // NaN compares unequal to every value, so a plain inequality test treats it as a change and
    // repairs all rings.
    buses[0].sampleRate.store (std::numeric_limits<double>::quiet_NaN ());
    buses[9].sampleRate.store (96000.0);
    manager.storeSampleRateIfChanged (48000.0); // NaN counts as different
    EXPECT_EQ (buses[0].sampleRate.load (), 48000.0);
    EXPECT_EQ (buses[9].sampleRate.load (), 48000.0);
}
} // namespace
