// A hostile process fills every ring with garbage once; a Send and a Receiver in two other
// processes must hear each other again within two laps of the ring after it stops.
#include "BusPeerProcess.h"
#include "OwnSharedObjects.h"
#include "SharedAudioBusManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>

namespace
{
constexpr std::uint64_t kLap = SharedAudioBus::kRingSize;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max ();

struct GarbageKind
{
    const char* name;
    std::function<void (SharedAudioBus&)> apply;
};

void PrintTo (const GarbageKind& kind, std::ostream* os)
{
    *os << kind.name;
}

void forEachCell (SharedAudioBus& ring, const std::function<void (PeakRecord&, std::uint64_t)>& f)
{
    for (std::uint64_t c = 0; c < kLap; ++c)
        f (ring.ring[c], c);
}

float floatFromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

const GarbageKind kinds[] = {
    {"every seq made odd", [] (SharedAudioBus& ring)
     { forEachCell (ring, [] (PeakRecord& r, std::uint64_t) { r.seq.fetch_or (1); }); }},

    // The slowest kind to clear: each cell claims the previous lap's writer is still inside it,
    // which the next lap must respect.
    {"every seq odd, one lap behind its next writer",
     [] (SharedAudioBus& ring)
     {
         const auto count = ring.writeCount.load ();
         forEachCell (ring,
                      [count] (PeakRecord& r, std::uint64_t c)
                      {
                          const auto next = count + ((c - count) & (kLap - 1));
                          r.seq.store (2 * (next - kLap) + 1);
                      });
     }},

    {"every seq at the largest value", [] (SharedAudioBus& ring)
     { forEachCell (ring, [] (PeakRecord& r, std::uint64_t) { r.seq.store (kMax); }); }},

    {"random words",
     [] (SharedAudioBus& ring)
     {
         static std::mt19937_64 random (20261217);
         ring.writeCount.store (random ());
         forEachCell (ring,
                      [] (PeakRecord& r, std::uint64_t)
                      {
                          r.seq.store (random ());
                          r.position.store ((std::int64_t) random ());
                          r.numSamples.store ((std::int32_t) random ());
                          r.peak0.store (floatFromBits ((std::uint32_t) random ()));
                          r.peak1.store (floatFromBits ((std::uint32_t) random ()));
                      });
     }},

    // The counter wraps through 0 while the Send goes on.
    {"write counter at the 64-bit edge", [] (SharedAudioBus& ring) { ring.writeCount.store (kMax - 20); }},

    {"write counter set back behind the readers", [] (SharedAudioBus& ring) { ring.writeCount.store (3); }},
};

class BusGarbageRecovery : public ::testing::TestWithParam<GarbageKind>
{
};

TEST_P (BusGarbageRecovery, SendAndReceiverProcessesDuckAgainWithinTwoLaps)
{
    OwnSharedObjects objects;
    SharedAudioBusManager hostile;
    ASSERT_TRUE (hostile.isAttached ());
    const auto prefix = objects.prefix.toStdString ();
    constexpr std::int64_t P = 480000;
    constexpr int kBlock = 64;

    // The Receiver (column 0) reads block i at P + 64 i; the Send (row 0) publishes block i
    // there too, so they meet through ring 0. Each step is one block of each, in turn.
    BusPeerProcess receiver ({prefix, "receive", "0", std::to_string (P - kBlock), std::to_string (kBlock)});
    ASSERT_EQ (receiver.readLine (), "ready");
    BusPeerProcess send ({prefix, "publish", "0", std::to_string (P), std::to_string (kBlock), "0", "0.5"});
    ASSERT_EQ (send.readLine (), "published 0");

    int published = 0;
    auto step = [&]
    {
        EXPECT_TRUE (send.send ('p'));
        EXPECT_EQ (send.readLine (), "published " + std::to_string (++published));
        EXPECT_TRUE (receiver.send ('r'));
        return receiver.readLine () == "level 0.500000";
    };

    for (std::uint64_t i = 0; i < kLap + 40; ++i)
        ASSERT_TRUE (step ()) << "before the garbage, block " << i;

    for (auto& ring : hostile.getSegment ()->buses)
        GetParam ().apply (ring);

    // Blocks without the Send's level from the garbage on, and the last of them.
    int missed = 0, lastMissed = -1;
    for (int i = 0; i < (int) (3 * kLap); ++i)
        if (!step ())
        {
            ++missed;
            lastMissed = i;
        }

    EXPECT_LT (lastMissed, (int) (2 * kLap)) << "missed " << missed;
    std::printf ("[ recovery ] %s: %d blocks without the Send, the last at block %d after the garbage\n",
                 GetParam ().name, missed, lastMissed);

    send.closeInput ();
    receiver.closeInput ();
    EXPECT_EQ (send.waitForExit (), 0);
    EXPECT_EQ (receiver.waitForExit (), 0);
}

INSTANTIATE_TEST_SUITE_P (EveryKind, BusGarbageRecovery, ::testing::ValuesIn (kinds),
                          [] (const auto& row)
                          {
                              std::string name;
                              for (const char* c = row.param.name; *c != 0; ++c)
                                  if (std::isalnum ((unsigned char) *c))
                                      name += *c;
                              return name;
                          });
} // namespace
