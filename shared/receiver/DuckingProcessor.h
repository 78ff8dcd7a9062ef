#pragma once

#include "CarveBiquad.h"
#include "EnvelopeShapes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** Turns the voice level read from the bus into a gain envelope (shaped attack and release
    ramps, then a 5 ms smoother), lowers the music along it by up to "amount" dB and, with
    the carve on, cuts a peaking band whose depth follows the same envelope.

    prepare, updateCoefficients, reset and process are called by the owning processor, never
    at the same time: [audio thread] (or the thread that prepares). The two readouts are
    [any thread].
*/
class DuckingProcessor
{
public:
    /** The sound parameters, as real values. */
    struct Settings
    {
        float attackMs = 70.0f;
        float releaseMs = 400.0f;
        float amountDb = 15.0f;
        float thresholdDb = -35.0f;
        bool carveOn = false;
        float carveFreq = 2000.0f;
        float carveDepth = 12.0f;
        float carveWidth = 0.7f;
    };

    static constexpr int kMinEnvelopeLength = 8192;
    static constexpr int kCarveChunk = 32;
    static constexpr int kAttackAnchor = 32;
    static constexpr double kDefaultSampleRate = 48000.0;
    static constexpr double kReleaseRampPerSecond = 5.995203836930456;
    static constexpr double kFixedAttackRampPerSecond = 5.841121495327103;

    /** What tells the Receiver editions' envelopes apart. */
    struct Law
    {
        /** Length in seconds of a full 0-to-1 attack ramp for an attack setting in seconds. */
        double (*attackRampSeconds) (double attackSeconds) noexcept;
        /** The readout is measured from the block (|20 log10 (output peak / input peak)|)
            instead of "amount" times the block's largest envelope value. */
        bool measuredReadout;
    };

    /** Receiver II: the attack ramp bends towards 1:1 above 70 ms; the readout follows the envelope. */
    static const Law& bentAttackLaw () noexcept;
    /** First edition: the ramp is 5.8411 times the setting at every setting; measured readout. */
    static const Law& fixedAttackLaw () noexcept;

    explicit DuckingProcessor (const Law& law = bentAttackLaw ());
    ~DuckingProcessor ();

    /** Sizes the buffers, sets the rates, applies the settings and clears all state.
        Allocates. */
    void prepare (double sampleRate, int maximumBlockSize, const Settings& settings);

    /** Takes new sound parameters; the carve follows at its next chunk. Allocates nothing. */
    void updateCoefficients (const Settings& settings) noexcept;

    /** Clears the ramp, the envelope, the readouts and the carve filters (bypass paths). */
    void reset () noexcept;

    /** Clears the carve filter states and forces the coefficients to be recomputed. */
    void resetCarveFilters () noexcept;

    /** Runs envelope, carve and gain over the block for the block's voice level. */
    void process (float level, juce::AudioBuffer<float>& buffer) noexcept;

    /** The block's gain reduction in dB, positive (see Law::measuredReadout). */
    std::atomic<float> gainReductionDb{0.0f};
    /** "carve_depth" times the block's largest envelope value; 0 while the carve is off. */
    std::atomic<float> carveReductionDb{0.0f};

    // Read access for meters and tests.
    double getAttackRate () const noexcept { return attackRate; }
    double getReleaseRate () const noexcept { return releaseRate; }
    float getThresholdLinear () const noexcept { return thresholdLinear; }
    float getTarget () const noexcept { return target; }
    float getRampValue () const noexcept { return rampValue; }
    float getSmoothedValue () const noexcept { return smoothedValue; }
    double getRampLength () const noexcept { return rampLength; }
    double getRampPosition () const noexcept { return rampPos; }
    float getSmoothingCoeff () const noexcept { return smoothingCoeff; }
    bool isReleasing () const noexcept { return releasing; }
    int getEnvelopeLength () const noexcept { return envelopeBuffer.getNumSamples (); }
    const float* getEnvelope () const noexcept { return envelopeBuffer.getReadPointer (0); }
    const EnvelopeShapes::ReleaseCurve& getReleaseCurve () const noexcept { return releaseCurve; }
    /** The carve's current coefficients { b0, b1, b2, a1, a2 }, normalised by a0. */
    const CarveBiquad::Coefficients& getCarveCoefficients () const noexcept { return carveCoefficients; }

    /** The gain factor for an envelope value: 10^(fullScaleGainDb x e / 20), 0 at or below -100 dB. */
    static float gainFactor (float fullScaleGainDb, float envelope) noexcept;

private:
    void clearRampState () noexcept;
    void computeCarveCoefficients (float depthDb) noexcept;
    /** Fills the envelope of n samples; true when every sample holds one value. */
    bool renderEnvelope (int n) noexcept;
    void applyGain (juce::AudioBuffer<float>& buffer, int n, bool constantEnvelope) noexcept;
    static float peakOf (const juce::AudioBuffer<float>& buffer) noexcept;
    static float measuredReductionDb (float inputPeak, float outputPeak) noexcept;

    const Law& law;

    juce::AudioBuffer<float> envelopeBuffer;
    juce::AudioBuffer<float> gainBuffer; // per-sample gain factors, shared by all channels
    EnvelopeShapes::ReleaseCurve releaseCurve;
    bool releasing = false;
    double envelopeSampleRate = kDefaultSampleRate;
    float smoothingCoeff = 0.0f;
    float attackSeconds = 0.0f, releaseSeconds = 0.0f;
    double attackRate = 0.0, releaseRate = 0.0;
    float target = 0.0f;
    float rampStart = 0.0f;
    float rampValue = 0.0f;
    float smoothedValue = 0.0f;
    double rampPos = 0.0, rampLength = 0.0;
    float thresholdLinear = 0.1f;
    float fullScaleGainDb = 0.0f;
    float envelopeMax = 0.0f;

    bool carveEnabled = false;
    float carveFreq = 2000.0f, carveDepth = 12.0f, carveWidth = 0.7f;
    double carveSampleRate = 44100.0;
    float lastCarveDepth = -1.0f;
    CarveBiquad carveFilters[2];
    CarveBiquad::Coefficients carveCoefficients{};
    bool hasCarveCoefficients = false; // set by prepare

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DuckingProcessor)
};
