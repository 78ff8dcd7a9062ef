#pragma once

#include <array>

/** The shapes of the Receiver's gain envelope: the length of a full attack ramp for an
    "attack" setting, the raised-cosine attack and the Bezier release curve.

    All members are pure functions. [any thread]
*/
class EnvelopeShapes
{
public:
    static constexpr int kReleaseCurveSteps = 1024;
    using ReleaseCurve = std::array<float, kReleaseCurveSteps + 1>;

    /** Length in seconds of a full 0-to-1 attack ramp for an attack setting in milliseconds:
        5.8411 times the setting up to 70 ms, bending (on a log scale) towards 1:1 at 1000 ms. */
    static double attackRampSeconds (double attackMs) noexcept;

    /** The release shape sampled at 1025 points of x: the cubic Bezier from (0,0) to (1,1)
        with control points (0.24, 0.23) and (0.35, 1.0), solved for t by bisection. */
    static ReleaseCurve makeReleaseCurve () noexcept;

    /** Attack ramp progress for u in 0..1: 0.5 - 0.5 cos (pi u). */
    static float attackShape (double u) noexcept;

    /** Release ramp progress for u in 0..1, interpolated from the table. */
    static float releaseShape (const ReleaseCurve& curve, double u) noexcept;
};
