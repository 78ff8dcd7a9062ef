#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

/** How a parameter's value travels in the record: as its real (not normalised) value, what
    the parameter's range gives for its current position, so ranges may differ between
    builds; and back, clamped into the receiving parameter's range. */
struct ParamSyncValueCodec
{
    /** A normalised difference up to this is no change. */
    static constexpr float kApplyTolerance = 0.001f;

    /** The real value the record carries for the parameter. */
    static float encode (const juce::RangedAudioParameter& parameter);

    /** The normalised value to give the parameter for a real value from the record, or none:
        a NaN (from a broken or foreign publisher) is left out rather than clamped to an
        arbitrary end of the range, and a value within kApplyTolerance of the current one
        changes nothing. */
    static std::optional<float> decode (const juce::RangedAudioParameter& parameter, float realValue);
};
