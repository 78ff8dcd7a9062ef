// The audio-thread paths of the bus, each next to the cost of merely copying the bytes it moves.
//
//   publish:      one Send block into the four rings of its row   vs  copying 4 records
//   column read:  a whole lap of new records in each of four rings, all in window  vs
//                 copying 4 x 256 records
//   column read with one new record per ring since the last block, four full rings, the
//                 timeline moving on (only the read is timed, by clock reads around it)  vs
//                 copying the 4 new records timed the same way

#include "BusColumnReader.h"
#include "OwnSharedObjects.h"
#include "PeakMailbox.h"
#include "SharedAudioBusManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
/** A bus object of the benchmark's own, removed again at the end. */
struct BenchBus
{
    BenchBus () { bus = std::make_unique<SharedAudioBusManager> (); }

    ~BenchBus () { bus.reset (); }

    OwnSharedObjects objects;
    std::unique_ptr<SharedAudioBusManager> bus;
};

void copyBaseline (benchmark::State& state, size_t bytes)
{
    std::vector<unsigned char> from (bytes, 1), to (bytes);

    for (auto _ : state)
    {
        std::memcpy (to.data (), from.data (), bytes);
        benchmark::DoNotOptimize (to.data ());
        benchmark::ClobberMemory ();
    }
    state.SetBytesProcessed ((int64_t) (state.iterations () * bytes));
}

void BM_Publish_RowOfFourRings (benchmark::State& state)
{
    BenchBus b;
    if (!b.bus->isAttached ())
    {
        state.SkipWithError ("bus not attached");
        return;
    }

    std::int64_t position = 0;
    for (auto _ : state)
    {
        b.bus->publish (position, 512, 0.5f, 0.25f, 1);
        position += 512;
    }
}

void BM_Publish_BaselineCopyOf4Records (benchmark::State& state)
{
    copyBaseline (state, 4 * sizeof (PeakRecord));
}

void BM_ColumnRead_FourFullRingsAllNew (benchmark::State& state)
{
    BenchBus b;
    if (!b.bus->isAttached ())
    {
        state.SkipWithError ("bus not attached");
        return;
    }

    // The most a read can find: every ring of the column has a whole lap of new records since the
    // last block, all in the window (four Sends per bus at 2-sample blocks, or a reader that
    // skipped blocks). Only the read is timed.
    BusColumnReader reader;
    MailboxReadReport report;
    std::int64_t P = 1'000'000;
    reader.readColumn (*b.bus, 0, P, 512, 0, 2, BusColumnReader::Timeline::rolling, report);

    float level = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < 256; ++i)
            for (int g = 0; g < 4; ++g)
                b.bus->publish (P + 2 * (i / 4), 2, 0.001f * (float) i, 0.5f, g);
        P += 512;

        report = {};
        const auto start = std::chrono::steady_clock::now ();
        level = reader.readColumn (*b.bus, 0, P, 512, 0, 2, BusColumnReader::Timeline::rolling, report);
        const auto end = std::chrono::steady_clock::now ();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count ());
        benchmark::DoNotOptimize (level);
    }

    if (report.hits != 4 || level != 0.5f)
        state.SkipWithError ("the worst case was not set up");
}

void BM_ColumnRead_OneNewRecordPerRing (benchmark::State& state)
{
    BenchBus b;
    if (!b.bus->isAttached ())
    {
        state.SkipWithError ("bus not attached");
        return;
    }

    // Four Sends and the Receiver playing along the timeline in blocks of 512: the rings hold
    // the last 256 blocks, of which the window (A = 768, blocks before the reader's) takes the
    // newest. With argument 1 the transport is stopped at one position and blocks run on (live
    // input): records count by when they came. With argument 2 they play in blocks of 16 with
    // the longest lookahead at 96 kHz: the window holds the 6000 blocks the reader kept.
    const bool standing = state.range (0) == 1;
    const bool longLookahead = state.range (0) == 2;
    const int block = longLookahead ? 16 : 512;
    const int lookahead = longLookahead ? 96000 : 0;
    const auto window = standing ? BusColumnReader::Timeline::standing : BusColumnReader::Timeline::rolling;
    BusColumnReader reader;
    MailboxReadReport report;
    std::int64_t P = 1'000'000;
    reader.readColumn (*b.bus, 0, P, block, lookahead, 2, window, report);

    const int prefill = longLookahead ? RingReadCache::kHistory : SharedAudioBus::kRingSize;
    for (int i = 0; i < prefill; ++i, P += standing ? 0 : block)
    {
        for (int g = 0; g < 4; ++g)
            b.bus->publish (P, block, 0.001f * (float) (i & 255), 0.5f, g);
        reader.readColumn (*b.bus, 0, P + (standing ? 0 : block), block, lookahead, 2, window, report);
    }

    auto& segment = *b.bus->getSegment ();
    float level = 0.0f;

    for (auto _ : state)
    {
        // One Send block per ring of the column, written as a Send writes it.
        for (int k = 0; k < 16; k += 4)
        {
            auto& ring = segment.buses[k];
            const auto n = ring.writeCount.fetch_add (1, std::memory_order_relaxed);
            auto& cell = ring.ring[n & 255];
            cell.seq.store (2 * n + 1, std::memory_order_relaxed);
            std::atomic_thread_fence (std::memory_order_release);
            cell.position.store (P, std::memory_order_relaxed);
            cell.numSamples.store (block, std::memory_order_relaxed);
            cell.peak0.store (0.25f + 0.001f * (float) (n & 255), std::memory_order_relaxed);
            cell.peak1.store (0.5f, std::memory_order_relaxed);
            cell.seq.store (2 * n + 2, std::memory_order_release);
        }

        report = {};
        const auto start = std::chrono::steady_clock::now ();
        level =
            reader.readColumn (*b.bus, 0, P + (standing ? 0 : block), block, lookahead, 2, window, report);
        const auto end = std::chrono::steady_clock::now ();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count ());
        benchmark::DoNotOptimize (level);
        P += standing ? 0 : block;
    }

    if (report.hits != 4 || !(level >= 0.5f))
        state.SkipWithError ("the case was not set up");
}

void BM_ColumnRead_OneNewRecordPerRing_BaselineCopyOf4Records (benchmark::State& state)
{
    std::vector<unsigned char> from (4 * sizeof (PeakRecord), 1), to (4 * sizeof (PeakRecord));

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now ();
        std::memcpy (to.data (), from.data (), to.size ());
        benchmark::ClobberMemory ();
        const auto end = std::chrono::steady_clock::now ();
        state.SetIterationTime (std::chrono::duration<double> (end - start).count ());
        benchmark::DoNotOptimize (to.data ());
    }
}

void BM_ColumnRead_BaselineCopyOf4x256Records (benchmark::State& state)
{
    copyBaseline (state, 4 * SharedAudioBus::kRingSize * sizeof (PeakRecord));
}
} // namespace

BENCHMARK (BM_Publish_RowOfFourRings);
BENCHMARK (BM_Publish_BaselineCopyOf4Records);
BENCHMARK (BM_ColumnRead_FourFullRingsAllNew)->UseManualTime ();
BENCHMARK (BM_ColumnRead_BaselineCopyOf4x256Records);
BENCHMARK (BM_ColumnRead_OneNewRecordPerRing)->Arg (0)->Arg (1)->Arg (2)->UseManualTime ();
BENCHMARK (BM_ColumnRead_OneNewRecordPerRing_BaselineCopyOf4Records)->UseManualTime ();

BENCHMARK_MAIN ();
