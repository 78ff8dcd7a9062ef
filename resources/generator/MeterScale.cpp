/*
 * Converts between decibels and strip frames or slider proportions. Reduction goes through a table
 * with straight lines between its points, levels are linear, and thresholds follow a power curve
 * whose two directions undo each other.
 */
#include "MeterScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
struct ReductionPoint
{
    double db;
    double frame;
};

// The gain-reduction meter's own table of (dB, frame) points.
constexpr ReductionPoint kReductionPoints[] = {{0, 85},  {1, 74},  {2, 65}, {3, 57},  {4, 50},
                                               {5, 43},  {6, 38},  {7, 33}, {10, 22}, {12, 16},
                                               {15, 14}, {18, 11}, {20, 5}, {22, 0}};

constexpr double kThresholdStartDb = -50.0;
constexpr double kThresholdEndDb = 0.0;
constexpr double kThresholdSkew = 1.2;
} // namespace

double MeterScale::reductionFrameExact (double db)
{
    const double x = std::min (std::abs (db), kMaxReductionDb);
    if (x <= kReductionPoints[0].db)
        return kReductionPoints[0].frame;

    for (std::size_t i = 1; i < std::size (kReductionPoints); ++i)
    {
        const auto& hi = kReductionPoints[i];
        if (hi.db >= x)
        {
            const auto& lo = kReductionPoints[i - 1];
            // For 8.5 dB the neighbours are (7, 33) and (10, 22): 33 + 0.5 × -11 = 27.5, which
            // reductionFrameForDb rounds to 28.
            return lo.frame + (x - lo.db) / (hi.db - lo.db) * (hi.frame - lo.frame);
        }
    }
    // Only a NaN gets here, since x is otherwise capped at the last point's dB.
    return kReductionPoints[std::size (kReductionPoints) - 1].frame;
}

int MeterScale::reductionFrameForDb (double db)
{
    return (int) std::round (reductionFrameExact (db));
}

double MeterScale::levelFraction (double db)
{
    return std::clamp ((db - kLevelFloorDb) / -kLevelFloorDb, 0.0, 1.0);
}

double MeterScale::gateDbForFrame (int frame)
{
    return kLevelFloorDb + -kLevelFloorDb * std::clamp (frame, 0, kLastLevelFrame) / kLastLevelFrame;
}

double MeterScale::thresholdDbForFrame (int frame)
{
    const double proportion = (double) std::clamp (frame, 0, kLastLevelFrame) / kLastLevelFrame;
    // Frame 64 is proportion 0.5, and 0.5^(1/1.2) ≈ 0.561, giving about -21.9 dB.
    return kThresholdStartDb +
           (kThresholdEndDb - kThresholdStartDb) * std::pow (proportion, 1.0 / kThresholdSkew);
}

double MeterScale::thresholdProportion (double db)
{
    // Clamped before the power, because a negative base with a fractional exponent gives NaN.
    const double linear =
        std::clamp ((db - kThresholdStartDb) / (kThresholdEndDb - kThresholdStartDb), 0.0, 1.0);
    return std::pow (linear, kThresholdSkew);
}
