#include "BusColumnReader.h"

#include "PeakMailbox.h"

#include <algorithm>

void BusColumnReader::prepare (const SharedAudioBusManager& bus, int r) noexcept
{
    maxBlockLength = 0;
    moveBaselines (bus, r);
}

void BusColumnReader::moveBaselines (const SharedAudioBusManager& bus, int r) noexcept
{
    lastColumn = r;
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

float BusColumnReader::readColumn (const SharedAudioBusManager& bus, int r, std::int64_t position,
                                   int numSamples, int lookaheadSamples, int numChannels, Window window,
                                   MailboxReadReport& report) noexcept
{
    const auto* segment = bus.getSegment ();

    if (segment == nullptr)
        return 0.0f;

    if (r != lastColumn)
        moveBaselines (bus, r);

    maxBlockLength = std::max (maxBlockLength, std::max (numSamples, 0));
    const std::int64_t halfWindow = (std::int64_t) maxBlockLength + maxBlockLength / 2;
    const auto read =
        window == Window::beforeBlock ? &PeakMailbox::readWindowBeforeBlock : &PeakMailbox::readWindow;

    float acc0 = 0.0f, acc1 = 0.0f;

    for (int i = 0; i < kRingsInColumn; ++i)
    {
        const int k = r + i * SharedAudioBusManager::kRingsPerRow;

        if (k < 0 || k >= SharedAudioBusManager::kNumRings)
            continue;

        report.reads += 1;
        const auto foundBefore = report.found;
        float out[2];

        if (read (segment->buses[k], position, halfWindow, lookaheadSamples, out, readers[i], &report))
        {
            acc0 = std::max (acc0, out[0]);

            if (numChannels != 1)
                acc1 = std::max (acc1, out[1]);

            report.hitMask = (std::uint16_t) (report.hitMask | (1u << k));
        }

        if (report.found > foundBefore)
            report.dataMask = (std::uint16_t) (report.dataMask | (1u << k));
    }

    if (numChannels <= 0)
        return 0.0f;

    // acc0 and acc1 start at 0 and readWindow delivers only finite values, so they are the level.
    return numChannels == 1 ? acc0 : std::max (acc0, acc1);
}
