/*
 * Maps the control's 0..1 travel to hertz and back through a log scale that is bent around 2 kHz.
 * fromNormalised and toNormalised are inverses and share centrePosition, so a change to the curve
 * in one must be mirrored in the other.
 */
#include "CarveFrequencyRange.h"

#include <cmath>

namespace
{
/** Where 2 kHz sits between start and end on a logarithmic scale. */
double centrePosition (double start, double end)
{
    // For 20 Hz to 20 kHz this is ln 100 / ln 1000, or 2/3.
    return (std::log (2000.0) - std::log (start)) / (std::log (end) - std::log (start));
}
} // namespace

float CarveFrequencyRange::fromNormalised (float start, float end, float normalised) noexcept
{
    const double logStart = std::log ((double) start);
    const double logEnd = std::log ((double) end);
    const double c = centrePosition (start, end);
    const double t = juce::jlimit (-1.0, 1.0, 2.0 * (double) normalised - 1.0);
    // With c = 2/3, a control at 0.25 gives t = -0.5 and n = 2/3 - 2/3 * 0.25 = 0.5, about 632 Hz.
    const double n = t >= 0.0 ? c + (1.0 - c) * t * t : c - c * t * t;
    return (float) std::exp (logStart + n * (logEnd - logStart));
}

float CarveFrequencyRange::toNormalised (float start, float end, float hertz) noexcept
{
    const double v = juce::jlimit ((double) start, (double) end, (double) hertz);
    const double logStart = std::log ((double) start);
    const double p = (std::log (v) - logStart) / (std::log ((double) end) - logStart);
    const double c = centrePosition (start, end);

    // Undoes the lower half: p = 0.5 gives d = 0.25 and returns 0.25 again.
    if (c > p)
    {
        const double d = std::max (0.0, (c - p) / c);
        return (float) (0.5 - 0.5 * std::sqrt (d));
    }

    const double d = std::max (0.0, (p - c) / (1.0 - c));
    return (float) (0.5 + 0.5 * std::sqrt (d));
}

float CarveFrequencyRange::snap (float start, float end, float hertz) noexcept
{
    const float v = juce::jlimit (start, end, hertz);
    const float step = v < 100.0f     ? 1.0f
                       : v < 500.0f   ? 5.0f
                       : v < 1000.0f  ? 10.0f
                       : v < 5000.0f  ? 25.0f
                       : v < 10000.0f ? 50.0f
                                      : 100.0f;
    // 437 Hz has a step of 5 and becomes 435. The second limit catches a rounding that leaves the
    // range when an end is no multiple of the step.
    return juce::jlimit (start, end, std::round (v / step) * step);
}

juce::NormalisableRange<float> CarveFrequencyRange::makeRange ()
{
    return juce::NormalisableRange<float> (
        kStart, kEnd,
        [] (float start, float end, float normalised) { return fromNormalised (start, end, normalised); },
        [] (float start, float end, float hertz) { return toNormalised (start, end, hertz); },
        [] (float start, float end, float hertz) { return snap (start, end, hertz); });
}

juce::String CarveFrequencyRange::valueToText (float hertz, int)
{
    if (hertz >= 10000.0f)
        return juce::String (hertz / 1000.0f, 1) + "k";
    if (hertz >= 1000.0f)
        return juce::String (hertz / 1000.0f, 2) + "k";
    return juce::String (hertz, 0) + " Hz";
}
