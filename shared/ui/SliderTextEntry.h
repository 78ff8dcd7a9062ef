#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** Value boxes that take more than their parameter's own text-to-value rule (TypedValueText;
    a float parameter's box reads by its parameter's rule through the attachment).

    Each call replaces the text-to-value function that the slider's parameter attachment
    gave it, so it comes after the attachment; the slider's range still clamps and snaps
    what was read. [message thread]
*/
struct SliderTextEntry
{
    /** A box attached to a choice parameter also takes the choice's number, 1 to n. Text that
        is neither a choice nor its number leaves the value as it is. Nothing changes when the
        parameter is no choice. */
    static void acceptChoiceNumbers (juce::Slider& slider, juce::RangedAudioParameter* parameter);
};
