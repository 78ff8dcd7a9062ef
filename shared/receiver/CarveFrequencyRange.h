#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The range of "carve_freq": 20 Hz to 20 kHz with 2 kHz in the middle of the control,
    stretched quadratically (on a log scale) on either side, snapped to steps that
    grow with the frequency, and shown as "440 Hz" / "2.00k" / "12.5k".

    All members are pure functions. [any thread]
*/
class CarveFrequencyRange
{
public:
    static constexpr float kStart = 20.0f;
    static constexpr float kEnd = 20000.0f;
    static constexpr float kDefault = 2000.0f;

    /** Normalised 0..1 to hertz. */
    static float fromNormalised (float start, float end, float normalised) noexcept;

    /** Hertz to normalised 0..1. */
    static float toNormalised (float start, float end, float hertz) noexcept;

    /** The nearest legal value: 1 Hz steps below 100 Hz up to 100 Hz steps from 10 kHz. */
    static float snap (float start, float end, float hertz) noexcept;

    /** The range with the three functions above. */
    static juce::NormalisableRange<float> makeRange ();

    /** Typed text is read as every frequency is (TypedFloatParameter in hertz). */
    static juce::String valueToText (float hertz, int maximumLength);
};
