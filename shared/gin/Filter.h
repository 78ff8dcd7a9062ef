#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace gin
{
/** One second-order filter section (low shelf, peak or high shelf) with its own state per
    channel, processed in place.

    The coefficients come from the matched-Z method: the poles and zeros of the analogue
    prototype are mapped through z = exp(s T), and the overall gain is set so that the
    digital response equals the analogue one where the band is unity (DC for the peak and
    the high shelf, the Nyquist frequency for the low shelf). Unlike the bilinear design
    this keeps the corner where the prototype puts it, at the price of a response that
    departs from the prototype close to Nyquist.

    [audio thread] setType, setParams, reset, process.
    [prepare thread] setSampleRate, setNumChannels (the latter allocates).
*/
class Filter
{
public:
    enum Type
    {
        none,
        lowshelf,
        peak,
        highshelf
    };

    /** Second-order polynomial coefficients: numerator b0..b2, denominator 1, a1, a2. */
    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    Filter () = default;

    void setType (Type newType) noexcept;
    Type getType () const noexcept { return type; }

    void setSampleRate (double newSampleRate) noexcept;
    double getSampleRate () const noexcept { return sampleRate; }

    /** Rebuilds the per-channel state when the count changes (cleared). */
    void setNumChannels (int newNumChannels);
    int getNumChannels () const noexcept { return (int) state.size (); }

    /** Clears every channel's state. */
    void reset () noexcept;

    /** Frequency in hertz, Q, and the linear gain in the band; a gain of 0 or less is taken
        as -100 dB. The channel state is kept. */
    void setParams (float frequencyHz, float q, float gain) noexcept;

    const Coefficients& getCoefficients () const noexcept { return coefficients; }

    /** |H| of the current digital section at a frequency in hertz. */
    double getMagnitudeAt (double frequencyHz) const noexcept;

    /** Filters the first getNumChannels() channels of the buffer (as many as it has). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The same as calling process on each section in turn, in one pass over the samples. */
    static void processCascade (Filter* const* sections, int numSections,
                                juce::AudioBuffer<float>& buffer) noexcept;

    /** Designs the section for the given type; exposed so tests and callers can inspect it. */
    static Coefficients design (Type type, double sampleRate, double frequencyHz, double q,
                                double gain) noexcept;

private:
    struct ChannelState
    {
        double s1 = 0.0, s2 = 0.0;
    };

    void updateCoefficients () noexcept;

    Type type = none;
    double sampleRate = 44100.0;
    float frequency = 1000.0f, quality = 0.7071f, linearGain = 1.0f;
    Coefficients coefficients;
    std::vector<ChannelState> state;
};
} // namespace gin
