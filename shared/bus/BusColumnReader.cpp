#include "BusColumnReader.h"

#include "PeakMailbox.h"

#include <algorithm>
#include <limits>

void BusColumnReader::prepare (const SharedAudioBusManager& bus, int r) noexcept
{
    maxBlockLength = 0;
    moveBaselines (bus, r);
}

void BusColumnReader::moveBaselines (const SharedAudioBusManager& bus, int r) noexcept
{
    lastColumn = r;
    lastMode = Mode::none;
    restart = false;
    const auto* segment = bus.getSegment ();

    if (segment == nullptr)
        return;

    for (int i = 0; i < kRingsInColumn; ++i)
    {
        const int k = r + i * SharedAudioBusManager::kRingsPerRow;
        if (k >= 0 && k < SharedAudioBusManager::kNumRings)
            readers[i].resetTo (segment->buses[k].writeCount.load (std::memory_order_acquire));
    }
}

BusColumnReader::Mode BusColumnReader::modeOf (std::int64_t position, Timeline timeline) noexcept
{
    // A host that plays without telling where has no timeline to place the records on either.
    return timeline == Timeline::rolling && position != quorrin::kUnknownPosition ? Mode::rolling
                                                                                  : Mode::standing;
}

void BusColumnReader::noteBlock (Mode mode, std::int64_t position, int numSamples,
                                 int lookaheadSamples) noexcept
{
    lastMode = mode;
    lastPosition = position;
    lastNumSamples = std::max (numSamples, 0);
    lastLookahead = lookaheadSamples;
    clock += lastNumSamples;
}

void BusColumnReader::skipBlock (const SharedAudioBusManager& bus, int r, std::int64_t position,
                                 int numSamples, Timeline timeline) noexcept
{
    const auto* segment = bus.getSegment ();

    if (segment == nullptr || r != lastColumn)
        return;

    maxBlockLength = std::max (maxBlockLength, std::max (numSamples, 0));
    const Mode mode = modeOf (position, timeline);

    // Live records that come while the reader does not read would count late, as if new.
    if (mode != Mode::rolling || !continuesPass (mode, position, lastLookahead))
        restart = true;

    for (int i = 0; i < kRingsInColumn; ++i)
    {
        const int k = r + i * SharedAudioBusManager::kRingsPerRow;
        if (k >= 0 && k < SharedAudioBusManager::kNumRings)
            readers[i].seenCount = segment->buses[k].writeCount.load (std::memory_order_acquire);
    }

    noteBlock (mode, position, numSamples, lastLookahead);
}

bool BusColumnReader::continuesPass (Mode mode, std::int64_t position, int lookaheadSamples) const noexcept
{
    if (mode != lastMode || lookaheadSamples != lastLookahead)
        return false;

    if (mode != Mode::rolling)
        return true;

    // Moving on by about the last block (a host that plays slower or faster than real time
    // moves on by less or more); anything else is a relocation or a loop's jump back.
    // The difference of two positions a host gave fits 64 bits only unsigned.
    const auto step = (std::uint64_t) lastNumSamples + (std::uint64_t) maxBlockLength;
    return position > lastPosition && (std::uint64_t) position - (std::uint64_t) lastPosition <= step;
}

void BusColumnReader::startPass (const SharedAudioBusManager& bus, int r, Mode mode, std::int64_t position,
                                 std::int64_t halfWindow) noexcept
{
    const auto* segment = bus.getSegment ();

    for (int i = 0; i < kRingsInColumn; ++i)
    {
        const int k = r + i * SharedAudioBusManager::kRingsPerRow;
        if (k < 0 || k >= SharedAudioBusManager::kNumRings)
            continue;

        auto& state = readers[i];
        const auto now = segment->buses[k].writeCount.load (std::memory_order_acquire);

        // Of the records since the last read, a Send's first block of this pass lies at its
        // first position; one it ran at the end of the last pass, or while stopped, does not.
        if (mode == Mode::rolling)
            state.startPass (state.seenCount, now, position,
                             position > std::numeric_limits<std::int64_t>::max () - halfWindow
                                 ? std::numeric_limits<std::int64_t>::max ()
                                 : position + halfWindow);
        else
            state.startPass (state.seenCount);
    }
}

float BusColumnReader::readColumn (const SharedAudioBusManager& bus, int r, std::int64_t position,
                                   int numSamples, int lookaheadSamples, int numChannels, Timeline timeline,
                                   MailboxReadReport& report) noexcept
{
    const auto* segment = bus.getSegment ();

    if (segment == nullptr)
        return 0.0f;

    maxBlockLength = std::max (maxBlockLength, std::max (numSamples, 0));
    const std::int64_t halfWindow = (std::int64_t) maxBlockLength + maxBlockLength / 2;

    const Mode mode = modeOf (position, timeline);

    if (r != lastColumn)
        moveBaselines (bus, r);

    if (restart || !continuesPass (mode, position, lookaheadSamples))
        startPass (bus, r, mode, position, halfWindow);

    restart = false;

    float acc0 = 0.0f, acc1 = 0.0f;

    for (int i = 0; i < kRingsInColumn; ++i)
    {
        const int k = r + i * SharedAudioBusManager::kRingsPerRow;

        if (k < 0 || k >= SharedAudioBusManager::kNumRings)
            continue;

        report.reads += 1;
        const auto foundBefore = report.found;
        float out[2];
        const auto& ring = segment->buses[k];
        const bool hit = mode == Mode::rolling
                             ? PeakMailbox::readWindowBeforeBlock (ring, position, halfWindow,
                                                                   lookaheadSamples, out, readers[i], &report)
                             : PeakMailbox::readWindowByArrival (ring, position, clock, halfWindow,
                                                                 lookaheadSamples, out, readers[i], &report);
        if (hit)
        {
            acc0 = std::max (acc0, out[0]);

            if (numChannels != 1)
                acc1 = std::max (acc1, out[1]);

            report.hitMask = (std::uint16_t) (report.hitMask | (1u << k));
        }

        if (report.found > foundBefore)
            report.dataMask = (std::uint16_t) (report.dataMask | (1u << k));
    }

    noteBlock (mode, position, numSamples, lookaheadSamples);

    if (numChannels <= 0)
        return 0.0f;

    // acc0 and acc1 start at 0 and readWindow delivers only finite values, so they are the level.
    return numChannels == 1 ? acc0 : std::max (acc0, acc1);
}
