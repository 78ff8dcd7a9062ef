/*
 * Keeps block reductions in a ring and looks up the one from delaySamples ago.
 */
#include "GainReductionHistory.h"

void GainReductionHistory::reset () noexcept
{
    grHistoryHead = grHistoryTail = 0;
    samplesProcessed = 0;
}

float GainReductionHistory::push (int numSamples, float reductionDb, int delaySamples) noexcept
{
    constexpr int mask = kSize - 1;

    samplesProcessed += numSamples;
    grHistory[(std::size_t) grHistoryHead] = {samplesProcessed, reductionDb};
    grHistoryHead = (grHistoryHead + 1) & mask;
    // Equal indices mean empty, so a full ring gives up its oldest entry and holds at most 4095.
    if (grHistoryHead == grHistoryTail)
        grHistoryTail = (grHistoryHead + 1) & mask;

    if (delaySamples == 0)
        return reductionDb;

    const std::int64_t target = samplesProcessed - delaySamples;
    if (target <= 0)
        return 0.0f;

    // With 512-sample blocks and a delay of 1024, the third push has target 512 and stops at the
    // first block.
    while (grHistoryTail != grHistoryHead && grHistory[(std::size_t) grHistoryTail].count < target)
        grHistoryTail = (grHistoryTail + 1) & mask;

    return grHistoryTail != grHistoryHead ? grHistory[(std::size_t) grHistoryTail].reductionDb : reductionDb;
}
