#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host's play head that gives whatever the test last set. */
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition () const override { return position; }
};
