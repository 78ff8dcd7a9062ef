/*
 * Lowers a block of audio while a separately supplied level is above a threshold. process turns
 * the level into a target of 1 or 0, renderEnvelope ramps and smooths towards it into
 * envelopeBuffer, and that envelope drives both the depth of an optional filter cut and the gain
 * applied by applyGain. Two readouts are stored at the end of each block. prepare must run first,
 * because it sizes the work buffers and sets the sample rates that updateCoefficients and the
 * filter calculation rely on.
 */
#include "DuckingProcessor.h"

#include <cmath>

namespace
{
constexpr float kReleaseDivisor = 1.618f;
// 10^(x/20) = e^(x ln10 / 20): one exponential per sample instead of a general power.
constexpr float kDbToNaturalLog = 0.05f * 2.302585092994046f;
} // namespace

const DuckingProcessor::Law& DuckingProcessor::bentAttackLaw () noexcept
{
    // The shape function expects milliseconds, hence the factor of 1000. With false, process
    // reports the reduction computed from the envelope instead of measuring peaks.
    static const Law law{[] (double attackSeconds) noexcept
                         { return EnvelopeShapes::attackRampSeconds (attackSeconds * 1000.0); },
                         false};
    return law;
}

const DuckingProcessor::Law& DuckingProcessor::fixedAttackLaw () noexcept
{
    static const Law law{
        [] (double attackSeconds) noexcept { return attackSeconds * kFixedAttackRampPerSecond; }, true};
    return law;
}

DuckingProcessor::DuckingProcessor (const Law& lawToUse)
    : law (lawToUse)
    , releaseCurve (EnvelopeShapes::makeReleaseCurve ())
{
}

DuckingProcessor::~DuckingProcessor () = default;

// The envelope scales decibels, not the linear gain: -12 dB at an envelope of 0.5 is -6 dB, a
// factor of about 0.5. From -100 dB down the result is exact silence.
float DuckingProcessor::gainFactor (float fullScaleDb, float envelope) noexcept
{
    const float gainDb = fullScaleDb * envelope;
    return gainDb <= -100.0f ? 0.0f : std::exp (gainDb * kDbToNaturalLog);
}

void DuckingProcessor::prepare (double sampleRate, int maximumBlockSize, const Settings& settings)
{
    envelopeSampleRate = sampleRate > 0.0 ? sampleRate : kDefaultSampleRate;
    // One-pole smoothing with a time constant of 5 ms; at 48 kHz that is 1 - e^(-1/240), about
    // 0.0042 per sample.
    smoothingCoeff = (float) (1.0 - std::exp (-1.0 / (envelopeSampleRate * 0.005)));
    attackRate = law.attackRampSeconds ((double) attackSeconds) * envelopeSampleRate;
    releaseRate = (double) releaseSeconds * kReleaseRampPerSecond * envelopeSampleRate;

    const int length = std::max (kMinEnvelopeLength, maximumBlockSize);
    envelopeBuffer.setSize (1, length, false, false, true);
    gainBuffer.setSize (1, length, false, false, true);
    gainReductionDb.store (0.0f);
    carveReductionDb.store (0.0f);

    // A host without a sample rate gets the same fallback as the envelope, so the
    // carve's centre frequency never divides by zero.
    carveSampleRate = sampleRate > 0.0 ? sampleRate : envelopeSampleRate;
    computeCarveCoefficients (0.0f); // A = 1: numerator equals denominator
    hasCarveCoefficients = true;
    for (auto& filter : carveFilters)
        filter.reset ();
    lastCarveDepth = -1.0f;

    // Comes after the sample rate is set, since the ramp rates are multiplied by it.
    updateCoefficients (settings);
    reset ();
}

// Amount and threshold act from the next block on. A ramp already under way keeps its length,
// because process reads the attack and release rates only when the target changes.
void DuckingProcessor::updateCoefficients (const Settings& settings) noexcept
{
    fullScaleGainDb = -settings.amountDb;
    // -20 dB becomes 0.1. At -100 dB or below the threshold is 0, so any level above zero
    // triggers.
    thresholdLinear =
        settings.thresholdDb > -100.0f ? (float) std::pow (10.0, settings.thresholdDb * 0.05) : 0.0f;

    attackSeconds = std::max (0.0f, settings.attackMs * 0.001f);
    // A setting of 161.8 ms, for example, gives 0.1 s here.
    releaseSeconds = std::max (0.0f, (settings.releaseMs / kReleaseDivisor) * 0.001f);
    attackRate = law.attackRampSeconds ((double) attackSeconds) * envelopeSampleRate;
    releaseRate = (double) releaseSeconds * kReleaseRampPerSecond * envelopeSampleRate;

    carveFreq = settings.carveFreq;
    carveDepth = settings.carveDepth;
    carveWidth = settings.carveWidth;
    // Frequency or width may have changed while the depth stays the same, and process compares
    // only the depth. A value of -1 lies far enough from any depth of zero or more to force new
    // coefficients.
    lastCarveDepth = -1.0f;

    const bool wasEnabled = carveEnabled;
    carveEnabled = settings.carveOn;
    // Clears the filter memory on switching off, so switching on again does not start from the
    // remains of old audio.
    if (wasEnabled && !carveEnabled)
        resetCarveFilters ();
}

void DuckingProcessor::clearRampState () noexcept
{
    releasing = false;
    target = rampStart = rampValue = smoothedValue = 0.0f;
    // Equal position and length mean that no ramp is running.
    rampPos = rampLength = 0.0;
}

void DuckingProcessor::reset () noexcept
{
    clearRampState ();
    envelopeBuffer.clear ();
    gainReductionDb.store (0.0f);
    carveReductionDb.store (0.0f);
    resetCarveFilters ();
}

void DuckingProcessor::resetCarveFilters () noexcept
{
    for (auto& filter : carveFilters)
        filter.reset ();
    lastCarveDepth = -1.0f;
}

// Builds a peaking section whose gain at the centre is a squared, which equals g: the numerator
// carries alpha * a and the denominator alpha / a. A depth of 6 dB gives g of about 0.5 and cuts
// the centre by 6 dB.
void DuckingProcessor::computeCarveCoefficients (float depthDb) noexcept
{
    const double g = depthDb < 100.0f ? std::pow (10.0, -0.05 * (double) depthDb) : 0.0;
    // The floor keeps a above zero, so alpha / a stays finite even when g is 0.
    const double a = std::sqrt (std::max (1.0e-15, g));
    // Held below half the sample rate: at 44.1 kHz the centre stops at 19845 Hz.
    const double f = carveFreq < 20.0f ? 20.0 : std::min ((double) carveFreq, 0.45 * carveSampleRate);
    const float w = (float) (2.0 * juce::MathConstants<double>::pi * std::max (2.0, f) / carveSampleRate);
    const double q = std::max (0.05, (double) carveWidth);
    const double alpha = std::sin ((double) w) / (2.0 * q);
    const double cosW = std::cos ((double) w);

    const double b0 = 1.0 + alpha * a, b1 = -2.0 * cosW, b2 = 1.0 - alpha * a;
    const double a0 = 1.0 + alpha / a, a1 = -2.0 * cosW, a2 = 1.0 - alpha / a;

    // Rewritten in place: both filters share this one set.
    carveCoefficients = {(float) (b0 / a0), (float) (b1 / a0), (float) (b2 / a0), (float) (a1 / a0),
                         (float) (a2 / a0)};
}

// Fills envelopeBuffer with n values and sets envelopeMax for the readouts. Returns true when all
// n values are the same, which lets applyGain work with a single factor.
bool DuckingProcessor::renderEnvelope (int n) noexcept
{
    float* env = envelopeBuffer.getWritePointer (0);

    if (!(rampLength > rampPos))
    {
        // No ramp: the smoother runs towards the target. Once another step no longer changes
        // it (float rounding), every sample of the block holds that value exactly.
        rampValue = target;
        if (smoothedValue + (rampValue - smoothedValue) * smoothingCoeff == smoothedValue)
        {
            std::fill (env, env + n, smoothedValue);
            envelopeMax = n > 0 ? std::max (0.0f, smoothedValue) : 0.0f;
            return true;
        }
    }

    float envMax = 0.0f;

    // The raised cosine of an attack: exact every kAttackAnchor samples and rotated by one
    // sample's angle in between (double precision, far below float rounding), so a ramp
    // costs a few multiplications per sample instead of a cosine.
    const bool attacking = !releasing && rampLength > rampPos;
    // Infinite when rampLength is 0, but then attacking is false and the value is not used.
    const double step = juce::MathConstants<double>::pi / rampLength;
    const double cosStep = attacking ? std::cos (step) : 1.0;
    const double sinStep = attacking ? std::sin (step) : 0.0;
    double cosPhase = 1.0, sinPhase = 0.0;
    // Starting at 0 makes the first attack sample of each block an exact one, so no rotation error
    // is carried between blocks.
    int untilAnchor = 0;

    for (int i = 0; i < n; ++i)
    {
        if (rampLength > rampPos)
        {
            rampPos += 1.0;
            float shape;

            if (releasing)
            {
                // A ramp length need not be whole: with 10.5 samples the eleventh step would give
                // 1.05, so the position is limited to 1.
                shape = EnvelopeShapes::releaseShape (releaseCurve, std::min (rampPos / rampLength, 1.0));
            }
            else if (rampPos >= rampLength)
            {
                shape = 1.0f; // u = 1: the ramp ends exactly on its target
            }
            else
            {
                if (untilAnchor == 0)
                {
                    const double angle = juce::MathConstants<double>::pi * (rampPos / rampLength);
                    cosPhase = std::cos (angle);
                    sinPhase = std::sin (angle);
                    untilAnchor = kAttackAnchor;
                }
                else
                {
                    // Kept in a temporary because the next line still needs the old cosPhase.
                    const double c = cosPhase * cosStep - sinPhase * sinStep;
                    sinPhase = sinPhase * cosStep + cosPhase * sinStep;
                    cosPhase = c;
                }
                --untilAnchor;
                shape = (float) (0.5 - 0.5 * cosPhase);
            }

            rampValue = rampStart + (target - rampStart) * shape;
        }
        else
        {
            rampValue = target;
        }

        // The smoother also runs during ramps, so the envelope trails rampValue and goes on moving
        // for a while after the ramp has ended.
        smoothedValue += (rampValue - smoothedValue) * smoothingCoeff;
        env[i] = smoothedValue;
        envMax = std::max (envMax, smoothedValue);
    }

    envelopeMax = envMax;
    return false;
}

void DuckingProcessor::process (float level, juce::AudioBuffer<float>& buffer) noexcept
{
    // Limited so that nothing is written past the end of the work buffers sized in prepare.
    const int n = std::min (buffer.getNumSamples (), envelopeBuffer.getNumSamples ());

    // 1. The target is decided once per block; NaN compares false and gives 0.
    const float newTarget = level > thresholdLinear ? 1.0f : 0.0f;
    if (newTarget != target)
    {
        releasing = newTarget == 0.0f;
        target = newTarget;
        // A turn in mid-ramp starts from the value reached, and the length shrinks with the
        // distance left. At rampValue 0.25 an attack rate of 4800 samples gives 0.75 * 4800 =
        // 3600. The minimum of one sample covers times of zero.
        rampStart = rampValue;
        rampLength =
            std::max (1.0, (double) std::abs (target - rampValue) * (releasing ? releaseRate : attackRate));
        rampPos = 0.0;
    }

    // 2. Envelope.
    const bool constantEnvelope = renderEnvelope (n);
    const float* env = envelopeBuffer.getReadPointer (0);

    // 3. Carve, 32 samples at a time, on the first two channels.
    const int numChannels = buffer.getNumChannels ();
    if (carveEnabled && hasCarveCoefficients && numChannels > 0)
    {
        float* left = buffer.getWritePointer (0);
        float* right = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

        for (int start = 0; start < n; start += kCarveChunk)
        {
            const int end = std::min (n, start + kCarveChunk);
            // The chunk's last envelope value sets the depth for the whole chunk.
            const float depth = env[end - 1] * carveDepth;

            // Changes of up to 0.01 dB keep the old coefficients, which saves the sine, cosine and
            // power while the envelope holds still.
            if (std::abs (depth - lastCarveDepth) > 0.01f)
            {
                computeCarveCoefficients (depth);
                lastCarveDepth = depth;
            }

            if (right != nullptr)
                CarveBiquad::processPair (carveCoefficients, carveFilters[0], left + start, carveFilters[1],
                                          right + start, end - start);
            else
                carveFilters[0].process (carveCoefficients, left + start, end - start);
        }
    }

    // 4. Gain, with the measured readout's peaks on either side of it.
    const float inputPeak = law.measuredReadout ? peakOf (buffer) : 0.0f;
    // Scales the buffer in place, so the input peak has to be taken before it. The carve has
    // already run by then, so its cut is not part of the measured reduction.
    applyGain (buffer, n, constantEnvelope);

    // 5. Readouts.
    gainReductionDb.store (law.measuredReadout ? measuredReductionDb (inputPeak, peakOf (buffer))
                                               : std::abs (fullScaleGainDb) * envelopeMax);
    carveReductionDb.store (carveEnabled ? envelopeMax * carveDepth : 0.0f);
}

void DuckingProcessor::applyGain (juce::AudioBuffer<float>& buffer, int n, bool constantEnvelope) noexcept
{
    // One exponential per sample for all channels, reused while the envelope holds still.
    const float* env = envelopeBuffer.getReadPointer (0);
    const int numChannels = buffer.getNumChannels ();
    if (constantEnvelope)
    {
        const float gain = gainFactor (fullScaleGainDb, n > 0 ? env[0] : 0.0f);
        // A factor of exactly 1 leaves the audio untouched and skips the multiplication.
        if (gain != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gain, n);
    }
    else
    {
        float* gains = gainBuffer.getWritePointer (0);
        // NaN is unequal to every number, so the first sample always computes its gain.
        float lastEnv = std::numeric_limits<float>::quiet_NaN ();
        float lastGain = 1.0f;
        for (int i = 0; i < n; ++i)
        {
            if (env[i] != lastEnv)
            {
                lastEnv = env[i];
                lastGain = gainFactor (fullScaleGainDb, lastEnv);
            }
            gains[i] = lastGain;
        }

        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), gains, n);
    }
}

float DuckingProcessor::peakOf (const juce::AudioBuffer<float>& buffer) noexcept
{
    // A buffer marked as cleared holds only zeros and needs no scan.
    if (buffer.hasBeenCleared ())
        return 0.0f;
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels (); ++ch)
        peak = std::max (peak, buffer.getMagnitude (ch, 0, buffer.getNumSamples ()));
    return peak;
}

float DuckingProcessor::measuredReductionDb (float inputPeak, float outputPeak) noexcept
{
    // Written as a negation so that a NaN peak also ends here, as silence does, and the division
    // below never sees a zero.
    if (!(inputPeak > 0.0f))
        return 0.0f;
    const float ratio = outputPeak / inputPeak;
    // Non-finite music (a NaN or an infinity from upstream) gives no readout rather than a NaN one.
    if (!std::isfinite (ratio))
        return 0.0f;
    // Peaks of 0.8 in and 0.4 out give -6.02 dB, returned as 6.02. Silent output would mean the
    // logarithm of 0, so it reads as 100 dB.
    const float db = ratio > 0.0f ? std::max (20.0f * std::log10 (ratio), -100.0f) : -100.0f;
    return std::abs (db);
}
