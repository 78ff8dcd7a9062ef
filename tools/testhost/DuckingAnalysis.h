#pragma once

#include "DemoScene.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/** Measures ducking from the outside: the gain reduction of a Receiver's output against
    its own input, in short windows, and the depth and timing of each voice burst.

    The output is compared with the input delayed by the Receiver's reported latency, so
    a lookahead does not read as a level change.
*/
class DuckingAnalysis
{
public:
    static constexpr double kWindowSeconds = 0.01;

    struct BurstFigures
    {
        double depthDb = 0.0;        // median reduction over the settled part of the burst
        double onsetSeconds = 0.0;   // burst start to 90 % of the depth
        double releaseSeconds = 0.0; // burst end to back within 0.5 dB
        double restBeforeDb = 0.0;   // largest reduction in the pause before the burst, once settled
        bool released = false;       // came back within 0.5 dB before the next burst or the end
    };

    /** Reduction in dB per window; windows before firstValidSample (and those lacking
        input) hold NaN. */
    static std::vector<double> gainReductionDb (const float* input, const float* output, int numSamples,
                                                int latencySamples, int firstValidSample = 0);

    static BurstFigures figuresFor (const std::vector<double>& reductionDb, const DemoScene& scene,
                                    size_t burstIndex);

    /** Reduction at a time, NaN outside the trace. */
    static double at (const std::vector<double>& reductionDb, double seconds);

    /** Largest absolute difference between two traces over [fromSeconds, toSeconds). */
    static double largestDifferenceDb (const std::vector<double>& a, const std::vector<double>& b,
                                       double fromSeconds, double toSeconds);

    /** A readable table: time, reduction and a bar, one row per step. */
    static juce::String table (const std::vector<double>& reductionDb, const DemoScene& scene,
                               double stepSeconds);
};
