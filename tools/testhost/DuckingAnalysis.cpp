/*
 * Turns input and output samples into a trace of level reduction, one value per 10 ms window, and
 * then reads depth, timing and rest level of the voice bursts off that trace. The trace is made
 * first; the other methods only index into it, converting seconds to windows in one shared way.
 * Windows without a usable measurement hold NaN, which the later steps drop, skip or let fail a
 * comparison.
 */
#include "DuckingAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN ();

// 0.01 s at 48 kHz gives 480 samples.
int windowSamples ()
{
    return static_cast<int> (DuckingAnalysis::kWindowSeconds * DemoScene::kSampleRate);
}

// NaNs go first because they have no order and would break the partial sort. With an even count
// the upper middle value is taken: 1, 2, 3, 4 gives 3.
double median (std::vector<double> values)
{
    values.erase (std::remove_if (values.begin (), values.end (), [] (double v) { return std::isnan (v); }),
                  values.end ());
    if (values.empty ())
        return kNaN;
    std::nth_element (values.begin (), values.begin () + static_cast<long> (values.size () / 2),
                      values.end ());
    return values[values.size () / 2];
}

// The small nudge keeps a time on a window border from falling one window short: 0.29 / 0.01 comes
// out just under 29 and would truncate to 28. Negative times clamp to window 0.
size_t indexOf (double seconds)
{
    return static_cast<size_t> (std::max (0.0, seconds / DuckingAnalysis::kWindowSeconds + 1.0e-9));
}
} // namespace

std::vector<double> DuckingAnalysis::gainReductionDb (const float* input, const float* output, int numSamples,
                                                      int latencySamples, int firstValidSample)
{
    const int w = windowSamples ();
    std::vector<double> result;

    // A remainder shorter than one window at the end gets no value.
    for (int start = 0; start + w <= numSamples; start += w)
    {
        double in = 0.0, out = 0.0;
        // This also keeps j below from going negative. With a latency of 480 and firstValidSample
        // 0, window 0 is NaN and window 1 compares output 480..959 with input 0..479.
        bool valid = start >= firstValidSample + latencySamples;

        for (int i = start; i < start + w && valid; ++i)
        {
            const int j = i - latencySamples;
            in += static_cast<double> (input[j]) * input[j];
            out += static_cast<double> (output[i]) * output[i];
        }

        // Near-silent input has no meaningful ratio. Positive results mean a quieter output: half
        // the amplitude is a quarter of the energy, about 6.02 dB. The floor on out keeps a muted
        // output finite.
        if (!valid || in < 1.0e-12)
            result.push_back (kNaN);
        else
            result.push_back (10.0 * std::log10 (in / std::max (out, 1.0e-20)));
    }
    return result;
}

double DuckingAnalysis::at (const std::vector<double>& reductionDb, double seconds)
{
    const auto i = indexOf (seconds);
    return i < reductionDb.size () ? reductionDb[i] : kNaN;
}

DuckingAnalysis::BurstFigures DuckingAnalysis::figuresFor (const std::vector<double>& gr,
                                                           const DemoScene& scene, size_t burstIndex)
{
    BurstFigures f;
    const auto& burst = scene.bursts ().at (burstIndex);
    const auto nextStart = burstIndex + 1 < scene.bursts ().size ()
                               ? scene.bursts ()[burstIndex + 1].startSeconds
                               : scene.lengthSeconds ();
    const auto prevEnd = burstIndex > 0 ? scene.bursts ()[burstIndex - 1].endSeconds : 0.0;

    // The ramp (about 0.41 s at the default attack) has settled 0.6 s in.
    std::vector<double> settled;
    // For a burst from 1.0 to 3.0 s this takes windows 160 to 299.
    for (auto i = indexOf (burst.startSeconds + 0.6); i < std::min (gr.size (), indexOf (burst.endSeconds));
         ++i)
        settled.push_back (gr[i]);
    f.depthDb = median (settled);

    f.onsetSeconds = kNaN;
    // The search starts 0.2 s early because lookahead can duck before the burst, so the onset may
    // be negative. A NaN depth or window fails the comparison, and the onset stays NaN if nothing
    // matches.
    for (auto i = indexOf (burst.startSeconds - 0.2); i < std::min (gr.size (), indexOf (burst.endSeconds));
         ++i)
        if (gr[i] >= 0.9 * f.depthDb)
        {
            f.onsetSeconds = (i + 1) * kWindowSeconds - burst.startSeconds; // window end
            break;
        }

    f.releaseSeconds = kNaN;
    for (auto i = indexOf (burst.endSeconds); i < std::min (gr.size (), indexOf (nextStart)); ++i)
        if (gr[i] <= 0.5)
        {
            f.releaseSeconds = i * kWindowSeconds - burst.endSeconds; // window start
            f.released = true;
            break;
        }

    // The pause counts once the previous burst has had 1.7 s to release (a full release
    // at the default 400 ms lasts about 1.48 s).
    f.restBeforeDb = kNaN;
    // With bursts at 1..3 s and 5..6 s, the second one's pause is read from 4.7 to 4.9 s. Stopping
    // 0.1 s early keeps an early onset out of the figure.
    for (auto i = indexOf (burstIndex > 0 ? prevEnd + 1.7 : 0.1);
         i < std::min (gr.size (), indexOf (burst.startSeconds - 0.1)); ++i)
        if (!std::isnan (gr[i]))
            f.restBeforeDb =
                std::isnan (f.restBeforeDb) ? std::abs (gr[i]) : std::max (f.restBeforeDb, std::abs (gr[i]));

    return f;
}

// Windows that are NaN in either trace are skipped, so 0 also results when no pair could be
// compared.
double DuckingAnalysis::largestDifferenceDb (const std::vector<double>& a, const std::vector<double>& b,
                                             double fromSeconds, double toSeconds)
{
    double largest = 0.0;
    for (auto i = indexOf (fromSeconds); i < std::min ({a.size (), b.size (), indexOf (toSeconds)}); ++i)
        if (!std::isnan (a[i]) && !std::isnan (b[i]))
            largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}

juce::String DuckingAnalysis::table (const std::vector<double>& gr, const DemoScene& scene,
                                     double stepSeconds)
{
    juce::String out;
    const auto step = std::max<size_t> (1, indexOf (stepSeconds));

    // A step of 0.5 s averages 50 windows per row; a last incomplete step gets no row.
    for (size_t i = 0; i + step <= gr.size (); i += step)
    {
        double sum = 0.0;
        int count = 0;
        for (size_t j = i; j < i + step; ++j)
            if (!std::isnan (gr[j]))
            {
                sum += gr[j];
                ++count;
            }

        const auto t = i * kWindowSeconds;
        bool voice = false;
        // A row counts as voice if any part of it overlaps a burst.
        for (const auto& b : scene.bursts ())
            voice = voice || (t + stepSeconds > b.startSeconds && t < b.endSeconds);

        const auto db = count > 0 ? sum / count : 0.0;
        // The figure is printed as a gain change, hence the minus, while the bar has two marks per
        // dB: 6 dB draws 12.
        out << juce::String (t, 2).paddedLeft (' ', 6) << " s  " << (voice ? "voice " : "      ")
            << juce::String (-db, 1).paddedLeft (' ', 6) << " dB  "
            << juce::String::repeatedString ("#", juce::roundToInt (std::max (0.0, db) * 2.0)) << "\n";
    }
    return out;
}
