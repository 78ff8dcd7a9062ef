/*
 * Runs the second-order section over whole blocks, for one channel or for two side by side. Both
 * loops keep the states in local variables and hand them to storeState once at the end, so the
 * flush to zero costs nothing per sample.
 */
#include "CarveBiquad.h"

#include <cmath>

void CarveBiquad::process (const Coefficients& c, float* data, int n) noexcept
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    float z1 = s1, z2 = s2;

    for (int i = 0; i < n; ++i)
    {
        const float x = data[i];
        const float y = b0 * x + z1;
        // Needs the old z2, so it has to come before the line that overwrites z2.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        data[i] = y;
    }

    storeState (z1, z2);
}

void CarveBiquad::processPair (const Coefficients& c, CarveBiquad& first, float* x, CarveBiquad& second,
                               float* y, int n) noexcept
{
    const float b0 = c[0], b1 = c[1], b2 = c[2], a1 = c[3], a2 = c[4];
    // The two filters must be different objects, since each gets its own final state back.
    float p1 = first.s1, p2 = first.s2, q1 = second.s1, q2 = second.s2;

    for (int i = 0; i < n; ++i)
    {
        const float xi = x[i], yi = y[i];
        const float xo = b0 * xi + p1;
        const float yo = b0 * yi + q1;
        p1 = b1 * xi - a1 * xo + p2;
        q1 = b1 * yi - a1 * yo + q2;
        p2 = b2 * xi - a2 * xo;
        q2 = b2 * yi - a2 * yo;
        x[i] = xo;
        y[i] = yo;
    }

    first.storeState (p1, p2);
    second.storeState (q1, q2);
}

void CarveBiquad::storeState (float z1, float z2) noexcept
{
    constexpr float tiny = 1.0e-15f;
    s1 = std::abs (z1) < tiny ? 0.0f : z1;
    s2 = std::abs (z2) < tiny ? 0.0f : z2;
}
