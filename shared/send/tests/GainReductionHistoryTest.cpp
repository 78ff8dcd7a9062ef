#include "GainReductionHistory.h"

#include <gtest/gtest.h>

TEST (GainReductionHistory, WithoutDelayReturnsTheCurrentReduction)
{
    GainReductionHistory h;
    h.reset ();
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ (h.push (512, (float) i, 0), (float) i);
}

TEST (GainReductionHistory, DelayedLookupReturnsTheBlockThatReachedThePositionLSamplesBack)
{
    // L = 4800 at 48 kHz, blocks of 512; block k carries reduction k.
    GainReductionHistory h;
    h.reset ();
    for (int k = 1; k <= 40; ++k)
    {
        const float v = h.push (512, (float) k, 4800);
        const std::int64_t target = (std::int64_t) k * 512 - 4800;
        if (target <= 0)
        {
            EXPECT_EQ (v, 0.0f) << "block " << k;
        }
        else
        {
            // The first block whose cumulative count reached target.
            const int expected = (int) ((target + 511) / 512);
            EXPECT_EQ (v, (float) expected) << "block " << k;
        }
    }
    EXPECT_EQ (h.getSamplesProcessed (), 40 * 512);

    h.reset ();
    EXPECT_EQ (h.getSamplesProcessed (), 0);
    EXPECT_EQ (h.push (512, 3.0f, 4800), 0.0f);
}

TEST (GainReductionHistory, OverfullRingDropsTheOldestAndStaysBounded)
{
    // One-sample blocks with a delay longer than the ring: the lookup can only return
    // what the ring still holds, never a stale slot or garbage.
    GainReductionHistory h;
    h.reset ();
    float last = 0.0f;
    for (int k = 1; k <= 20000; ++k)
        last = h.push (1, (float) k, 10000);
    EXPECT_GE (last, 20000.0f - GainReductionHistory::kSize);
    EXPECT_LE (last, 20000.0f);
}
