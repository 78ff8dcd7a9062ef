/*
 * Converts an attack setting into a ramp length and supplies the curves that turn ramp progress
 * into envelope progress. The attack length is worked out on natural logs of milliseconds, in
 * three pieces that meet at 70 and 140 ms. The release curve is solved once into a table, which
 * the caller keeps and passes back for each lookup. Nothing here holds state.
 */
#include "EnvelopeShapes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kLn70 = 4.248495242049359;
constexpr double kLn140 = 4.941642422609305;
constexpr double kLnRatioBelow70 = 1.7649228152744953; // ln 5.8411215
constexpr double kBend = 0.763148336787679;
constexpr double kLn4 = 1.3862943611198906;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kSlopeAbove140 = 0.23685166321232096;
constexpr double kLogRampAt140 = 6.442078178887105;

double bezier (double t, double p1, double p2) noexcept
{
    const double s = 1.0 - t;
    return 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t;
}
} // namespace

double EnvelopeShapes::attackRampSeconds (double attackMs) noexcept
{
    // Written as a negated test so that NaN is caught along with zero and negatives, none of which
    // has a usable logarithm.
    if (!(attackMs > 0.0))
        return 0.0;

    const double h = std::log (attackMs);
    double m;

    if (h <= kLn70)
    {
        // Adding a constant to the log multiplies the time: 70 ms gives about 409 ms, returned as
        // 0.409.
        m = h + kLnRatioBelow70;
    }
    else if (h <= kLn140)
    {
        // The quadratic starts with slope 1 at 70 ms and reaches slope 1 - kBend, which is
        // kSlopeAbove140, at 140 ms. Both joins are therefore smooth, so changing one constant
        // means recomputing the others.
        const double d = h - kLn70;
        m = h + kLnRatioBelow70 - kBend * d * d / kLn4;
    }
    else
    {
        // At 140 ms the bracket is 0 and the ramp is about 628 ms; at 1000 ms the result is about
        // 1000 ms.
        m = (h - kLn70 - kLn2) * kSlopeAbove140 + kLogRampAt140;
    }

    return std::exp (m) * 0.001;
}

EnvelopeShapes::ReleaseCurve EnvelopeShapes::makeReleaseCurve () noexcept
{
    ReleaseCurve curve{};

    for (int k = 0; k <= kReleaseCurveSteps; ++k)
    {
        const double xk = (double) k / (double) kReleaseCurveSteps;
        double lo = 0.0, hi = 1.0;

        for (int step = 0; step < 40; ++step)
        {
            // x rises steadily with t, so halving always keeps the root between lo and hi; 40
            // halvings narrow it far below float precision.
            const double mid = (lo + hi) / 2.0;

            if (bezier (mid, 0.24, 0.35) < xk)
                lo = mid;
            else
                hi = mid;
        }

        curve[(size_t) k] = (float) bezier ((lo + hi) / 2.0, 0.23, 1.0);
    }

    return curve;
}

float EnvelopeShapes::attackShape (double u) noexcept
{
    return (float) (0.5 - 0.5 * std::cos (3.141592653589793 * u));
}

float EnvelopeShapes::releaseShape (const ReleaseCurve& curve, double u) noexcept
{
    const double q = u < 0.0 ? 0.0 : u * (double) kReleaseCurveSteps;
    // At u = 1, q is 1024 but k stays 1023 and f becomes 1, so the last point is returned without
    // reading past the table.
    const int k = std::min (kReleaseCurveSteps - 1, (int) q);
    const double f = q - (double) k;
    return (float) (curve[(size_t) k] + (curve[(size_t) k + 1] - curve[(size_t) k]) * f);
}
