#include "Filter.h"

#include <cmath>
#include <complex>

namespace gin
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

/** a2 s^2 + a1 s + a0, the analogue numerator or denominator. */
struct Quadratic
{
    double s2, s1, s0;

    std::complex<double> at (double omega) const noexcept { return {s0 - s2 * omega * omega, s1 * omega}; }
};

/** Maps the roots of q through z = exp(s T) and returns the monic z-polynomial's
    z^-1 and z^-2 coefficients. Complex roots come as a conjugate pair, real roots as two
    reals, so the result is real either way. */
void mapRoots (const Quadratic& q, double T, double& c1, double& c2) noexcept
{
    const double b = q.s1 / q.s2, c = q.s0 / q.s2;
    const auto disc = std::sqrt (std::complex<double> (b * b - 4.0 * c, 0.0));
    const auto r1 = std::exp ((-b + disc) * 0.5 * T);
    const auto r2 = std::exp ((-b - disc) * 0.5 * T);
    c1 = -(r1 + r2).real ();
    c2 = (r1 * r2).real ();
}

struct Prototype
{
    Quadratic num, den;
    bool unityAtDc; // else unity towards Nyquist
};

/** Analogue prototypes with A = sqrt(gain): the band gain is A^2 = gain and the other side
    of the corner stays at unity. */
Prototype prototypeFor (Filter::Type type, double w, double q, double gain) noexcept
{
    const double A = std::sqrt (gain), rootA = std::sqrt (A);

    switch (type)
    {
        case Filter::lowshelf:
            return {{A, A * rootA / q * w, A * A * w * w}, {A, rootA / q * w, w * w}, false};
        case Filter::highshelf:
            return {{A * A, A * rootA / q * w, A * w * w}, {1.0, rootA / q * w, A * w * w}, true};
        case Filter::peak:
            return {{1.0, A / q * w, w * w}, {1.0, w / (A * q), w * w}, true};
        case Filter::none:
            break;
    }
    return {{1.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, true};
}
} // namespace

Filter::Coefficients Filter::design (Type type, double sampleRate, double frequencyHz, double q,
                                     double gain) noexcept
{
    Coefficients c;
    if (type == none || !(sampleRate > 0.0))
        return c;

    if (!(gain > 0.0))
        gain = 1.0e-5; // -100 dB
    q = std::max (q, 1.0e-3);
    frequencyHz = std::max (frequencyHz, 1.0e-3);

    const double T = 1.0 / sampleRate;
    const double w = 2.0 * kPi * frequencyHz;
    const auto proto = prototypeFor (type, w, q, gain);

    double n1, n2, d1, d2;
    mapRoots (proto.num, T, n1, n2);
    mapRoots (proto.den, T, d1, d2);

    // Match the analogue magnitude at the frequency where the band is unity.
    double digitalNum, digitalDen, analogue;
    if (proto.unityAtDc)
    {
        digitalNum = 1.0 + n1 + n2;
        digitalDen = 1.0 + d1 + d2;
        analogue = proto.num.s0 / proto.den.s0;
    }
    else
    {
        const double nyquist = kPi * sampleRate;
        digitalNum = 1.0 - n1 + n2;
        digitalDen = 1.0 - d1 + d2;
        analogue = std::abs (proto.num.at (nyquist) / proto.den.at (nyquist));
    }

    const double k = analogue * digitalDen / digitalNum;
    c.b0 = k;
    c.b1 = k * n1;
    c.b2 = k * n2;
    c.a1 = d1;
    c.a2 = d2;
    return c;
}

void Filter::setType (Type newType) noexcept
{
    if (type != newType)
    {
        type = newType;
        updateCoefficients ();
    }
}

void Filter::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients ();
}

void Filter::setNumChannels (int newNumChannels)
{
    newNumChannels = std::max (0, newNumChannels);
    if ((int) state.size () != newNumChannels)
        state.assign ((size_t) newNumChannels, ChannelState{});
}

void Filter::reset () noexcept
{
    for (auto& s : state)
        s = ChannelState{};
}

void Filter::setParams (float frequencyHz, float q, float gain) noexcept
{
    // Called every block with mostly the same values; the design is the costly part.
    if (frequencyHz == frequency && q == quality && gain == linearGain)
        return;

    frequency = frequencyHz;
    quality = q;
    linearGain = gain;
    updateCoefficients ();
}

void Filter::updateCoefficients () noexcept
{
    coefficients = design (type, sampleRate, frequency, quality, linearGain);
}

double Filter::getMagnitudeAt (double frequencyHz) const noexcept
{
    const double w = 2.0 * kPi * frequencyHz / sampleRate;
    const std::complex<double> zInv = std::polar (1.0, -w);
    const auto& c = coefficients;
    const auto num = c.b0 + zInv * (c.b1 + zInv * c.b2);
    const auto den = 1.0 + zInv * (c.a1 + zInv * c.a2);
    return std::abs (num / den);
}

namespace
{
/** One section's direct form II transposed step, in double precision. */
struct SectionStep
{
    double b0, b1, b2, a1, a2;

    double operator() (double in, double& s1, double& s2) const noexcept
    {
        const double out = b0 * in + s1;
        s1 = b1 * in - a1 * out + s2;
        s2 = b2 * in - a2 * out;
        return out;
    }
};
} // namespace

void Filter::processCascade (Filter* const* sections, int numSections,
                             juce::AudioBuffer<float>& buffer) noexcept
{
    // Each section filters as many channels as both it and the buffer have.
    const auto channelsOf = [&buffer] (const Filter& f)
    { return std::min (buffer.getNumChannels (), (int) f.state.size ()); };

    bool fused = numSections == 3;
    for (int f = 1; f < numSections && fused; ++f)
        fused = channelsOf (*sections[f]) == channelsOf (*sections[0]);

    if (!fused)
    {
        for (int f = 0; f < numSections; ++f)
            sections[f]->process (buffer);
        return;
    }

    const int numChannels = channelsOf (*sections[0]);
    const int numSamples = buffer.getNumSamples ();
    SectionStep step[3];
    for (int f = 0; f < 3; ++f)
    {
        const auto& c = sections[f]->coefficients;
        step[f] = {c.b0, c.b1, c.b2, c.a1, c.a2};
    }

    // Each sample goes through the three sections in turn and is stored as a float between
    // them, exactly as three passes would take it; in one pass the six recursions of a channel
    // pair overlap in the CPU instead of waiting on each other.
    int ch = 0;
    for (; ch < numChannels; ch += 2)
    {
        const bool pair = ch + 1 < numChannels;
        float* x = buffer.getWritePointer (ch);
        float* y = pair ? buffer.getWritePointer (ch + 1) : nullptr;
        double sx[3][2], sy[3][2] = {};
        for (int f = 0; f < 3; ++f)
        {
            sx[f][0] = sections[f]->state[(size_t) ch].s1;
            sx[f][1] = sections[f]->state[(size_t) ch].s2;
            if (pair)
            {
                sy[f][0] = sections[f]->state[(size_t) ch + 1].s1;
                sy[f][1] = sections[f]->state[(size_t) ch + 1].s2;
            }
        }

        if (pair)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float x0 = (float) step[0](x[i], sx[0][0], sx[0][1]);
                const float y0 = (float) step[0](y[i], sy[0][0], sy[0][1]);
                const float x1 = (float) step[1](x0, sx[1][0], sx[1][1]);
                const float y1 = (float) step[1](y0, sy[1][0], sy[1][1]);
                x[i] = (float) step[2](x1, sx[2][0], sx[2][1]);
                y[i] = (float) step[2](y1, sy[2][0], sy[2][1]);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float x0 = (float) step[0](x[i], sx[0][0], sx[0][1]);
                const float x1 = (float) step[1](x0, sx[1][0], sx[1][1]);
                x[i] = (float) step[2](x1, sx[2][0], sx[2][1]);
            }
        }

        for (int f = 0; f < 3; ++f)
        {
            sections[f]->state[(size_t) ch] = {sx[f][0], sx[f][1]};
            if (pair)
                sections[f]->state[(size_t) ch + 1] = {sy[f][0], sy[f][1]};
        }
    }
}

void Filter::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels (), (int) state.size ());
    const int numSamples = buffer.getNumSamples ();
    const double b0 = coefficients.b0, b1 = coefficients.b1, b2 = coefficients.b2;
    const double a1 = coefficients.a1, a2 = coefficients.a2;

    int ch = 0;
    // Two channels per loop: their recursions are independent, so they overlap in the CPU.
    for (; ch + 1 < numChannels; ch += 2)
    {
        float* x = buffer.getWritePointer (ch);
        float* y = buffer.getWritePointer (ch + 1);
        double s1x = state[(size_t) ch].s1, s2x = state[(size_t) ch].s2;
        double s1y = state[(size_t) ch + 1].s1, s2y = state[(size_t) ch + 1].s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const double inX = x[i], inY = y[i];
            const double outX = b0 * inX + s1x;
            const double outY = b0 * inY + s1y;
            s1x = b1 * inX - a1 * outX + s2x;
            s1y = b1 * inY - a1 * outY + s2y;
            s2x = b2 * inX - a2 * outX;
            s2y = b2 * inY - a2 * outY;
            x[i] = (float) outX;
            y[i] = (float) outY;
        }

        state[(size_t) ch] = {s1x, s2x};
        state[(size_t) ch + 1] = {s1y, s2y};
    }

    for (; ch < numChannels; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        double s1 = state[(size_t) ch].s1, s2 = state[(size_t) ch].s2;

        for (int i = 0; i < numSamples; ++i)
        {
            const double in = x[i];
            const double out = b0 * in + s1;
            s1 = b1 * in - a1 * out + s2;
            s2 = b2 * in - a2 * out;
            x[i] = (float) out;
        }

        state[(size_t) ch] = {s1, s2};
    }
}
} // namespace gin
