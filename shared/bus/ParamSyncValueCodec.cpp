/*
 * Converts between a parameter's current position and the real value in the record, each time
 * through that parameter's own range.
 */
#include "ParamSyncValueCodec.h"

#include <cmath>

float ParamSyncValueCodec::encode (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue ());
}

std::optional<float> ParamSyncValueCodec::decode (const juce::RangedAudioParameter& parameter,
                                                  float realValue)
{
    if (std::isnan (realValue))
        return std::nullopt;

    const auto& range = parameter.getNormalisableRange ();
    const auto inRange = juce::jlimit (range.start, range.end, realValue);
    const auto norm = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (inRange));

    // With the parameter at 0.5, a result of 0.5004 is dropped, while 0.502 is returned.
    if (!std::isfinite (norm) || std::abs (norm - parameter.getValue ()) <= kApplyTolerance)
        return std::nullopt;

    return norm;
}
