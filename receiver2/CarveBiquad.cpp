/*
 * Filters a block in place with one second-order section in transposed direct form II, keeping its
 * two state values between calls.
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
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        data[i] = y;
    }

    // Flushing tiny state to zero keeps a decaying tail from running on in slow denormal numbers.
    constexpr float tiny = 1.0e-15f;
    s1 = std::abs (z1) < tiny ? 0.0f : z1;
    s2 = std::abs (z2) < tiny ? 0.0f : z2;
}
