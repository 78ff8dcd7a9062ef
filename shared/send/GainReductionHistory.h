#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** The compressor's reduction per block, stamped with the cumulative sample count, so the
    meter can show the reduction of the audio that leaves the lookahead delay now rather
    than of the audio that entered it.

    [prepareToPlay thread] reset; [audio thread] push.
*/
class GainReductionHistory
{
public:
    static constexpr int kSize = 4096;

    void reset () noexcept;

    /** Records a block of numSamples with the reduction reductionDb and returns the
        reduction of the block delaySamples back (reductionDb itself when delaySamples is 0,
        0 before that many samples have passed). Entries passed over are dropped. */
    float push (int numSamples, float reductionDb, int delaySamples) noexcept;

    std::int64_t getSamplesProcessed () const noexcept { return samplesProcessed; }

private:
    struct Entry
    {
        std::int64_t count = 0;
        float reductionDb = 0.0f;
    };

    std::array<Entry, kSize> grHistory{};
    int grHistoryHead = 0;
    int grHistoryTail = 0;
    std::int64_t samplesProcessed = 0;
};
