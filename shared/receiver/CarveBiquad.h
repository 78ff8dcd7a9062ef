#pragma once

#include <array>

/** One channel of the carve: a second-order section in transposed direct form II (the form
    of JUCE's IIR filter), whose coefficients live outside it so both channels share one set
    that can be rewritten in place on the audio thread.

    Coefficients are normalised by a0: { b0, b1, b2, a1, a2 }. [audio thread]
*/
class CarveBiquad
{
public:
    using Coefficients = std::array<float, 5>;

    void reset () noexcept { s1 = s2 = 0.0f; }

    float processSample (const Coefficients& c, float x) noexcept
    {
        const float y = c[0] * x + s1;
        s1 = c[1] * x - c[3] * y + s2;
        s2 = c[2] * x - c[4] * y;
        return y;
    }

    /** Processes n samples in place. Tiny states are flushed to zero at the end, so a long
        silence does not leave the filter running on denormals on hosts that allow them. */
    void process (const Coefficients& c, float* data, int n) noexcept;

    /** Two channels through two filters with the same coefficients, interleaved so that
        their feedback chains overlap in the processor. */
    static void processPair (const Coefficients& c, CarveBiquad& first, float* firstData, CarveBiquad& second,
                             float* secondData, int n) noexcept;

private:
    void storeState (float z1, float z2) noexcept;

    float s1 = 0.0f, s2 = 0.0f;
};
