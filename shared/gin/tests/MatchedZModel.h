#pragma once

#include <gin/Filter.h>

#include <cmath>
#include <complex>
#include <utility>

/** A model of the equaliser's filter sections written from the analogue prototypes and the
    matched-Z rule alone, for tests to hold the product's sections against. */
namespace matched_z
{
constexpr double kPi = 3.14159265358979323846;
using cd = std::complex<double>;

/** The analogue prototypes, written out as transfer functions of s (A = sqrt(gain)). */
inline cd analogue (gin::Filter::Type type, double f0, double q, double gain, cd s)
{
    const double A = std::sqrt (gain), w = 2.0 * kPi * f0, r = std::sqrt (A);
    switch (type)
    {
        case gin::Filter::lowshelf:
            return A * (s * s + r / q * w * s + A * w * w) / (A * s * s + r / q * w * s + w * w);
        case gin::Filter::highshelf:
            return A * (A * s * s + r / q * w * s + w * w) / (s * s + r / q * w * s + A * w * w);
        case gin::Filter::peak:
            return (s * s + A / q * w * s + w * w) / (s * s + w / (A * q) * s + w * w);
        case gin::Filter::none:
            break;
    }
    return 1.0;
}

/** The roots of s^2 + b s + c. */
inline std::pair<cd, cd> roots (double b, double c)
{
    const cd d = std::sqrt (cd (b * b - 4 * c));
    return {(-b + d) / 2.0, (-b - d) / 2.0};
}

/** The analogue zeros and poles: the roots of numerator and denominator above, made monic. */
inline std::pair<cd, cd> analogueZeros (gin::Filter::Type type, double f0, double q, double gain)
{
    const double A = std::sqrt (gain), w = 2.0 * kPi * f0, r = std::sqrt (A);
    if (type == gin::Filter::lowshelf)
        return roots (r / q * w, A * w * w);
    if (type == gin::Filter::highshelf)
        return roots (r / q * w / A, w * w / A);
    return roots (A / q * w, w * w);
}

inline std::pair<cd, cd> analoguePoles (gin::Filter::Type type, double f0, double q, double gain)
{
    const double A = std::sqrt (gain), w = 2.0 * kPi * f0, r = std::sqrt (A);
    if (type == gin::Filter::lowshelf)
        return roots (r / q * w / A, w * w / A);
    if (type == gin::Filter::highshelf)
        return roots (r / q * w, A * w * w);
    return roots (w / (A * q), w * w);
}

/** One section by the matched-Z rule: each analogue zero and pole mapped through
    z = exp(s T), and the gain set so that the digital response equals the analogue one where
    the band is unity (at DC for the peak and the high shelf, at the Nyquist frequency for
    the low shelf). Runs in direct form I in double precision. */
class Section
{
public:
    Section (gin::Filter::Type type, double sampleRate, double f0, double q, double gain)
    {
        const auto [s1, s2] = analogueZeros (type, f0, q, gain);
        const auto [s3, s4] = analoguePoles (type, f0, q, gain);
        const cd z1 = std::exp (s1 / sampleRate), z2 = std::exp (s2 / sampleRate);
        const cd p1 = std::exp (s3 / sampleRate), p2 = std::exp (s4 / sampleRate);

        const double at = type == gin::Filter::lowshelf ? -1.0 : 1.0; // z there
        const double unnormalised = std::abs ((at - z1) * (at - z2) / ((at - p1) * (at - p2)));
        const double wanted =
            std::abs (analogue (type, f0, q, gain, cd (0.0, at < 0.0 ? kPi * sampleRate : 0.0)));
        const double k = wanted / unnormalised;

        b0 = k;
        b1 = -k * (z1 + z2).real ();
        b2 = k * (z1 * z2).real ();
        a1 = -(p1 + p2).real ();
        a2 = (p1 * p2).real ();
    }

    double process (double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    double b0, b1, b2, a1, a2;

private:
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
} // namespace matched_z
