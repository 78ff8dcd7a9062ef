#include "BusColumnReader.h"

#include "PeakMailbox.h"

#include <algorithm>

float BusColumnReader::readColumn (SharedAudioBusManager& bus, int r, std::int64_t position, int numSamples,
                                   int lookaheadSamples, int numChannels, MailboxReadReport& report) noexcept
{
    auto* segment = bus.getSegment ();

    if (segment == nullptr)
        return 0.0f;

    constexpr int numRings = SharedAudioBusManager::kNumRings;
    constexpr int columnStep = SharedAudioBusManager::kRingsPerRow;

    if (r != lastColumn)
    {
        for (int i = 0; i < columnStep; ++i)
            bus.resetReaderBaseline (r + i * columnStep);

        lastColumn = r;
    }

    maxBlockLength = std::max (maxBlockLength, std::max (numSamples, 0));
    const std::int64_t halfWindow = (std::int64_t) maxBlockLength + maxBlockLength / 2;

    float acc0 = 0.0f, acc1 = 0.0f;

    for (int i = 0; i < columnStep; ++i)
    {
        const int k = r + i * columnStep;

        if (k < 0 || k >= numRings)
            continue;

        report.reads += 1;
        const auto foundBefore = report.found;
        float out[2];

        if (PeakMailbox::readWindow (segment->buses[k], position, halfWindow, lookaheadSamples, out,
                                     bus.readerState (k), &report))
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
