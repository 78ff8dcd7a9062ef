#pragma once

#include "UserInput.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

/** The texts a user may type into any value box or a host's field for a parameter, and what
    each leaves in the parameter: one table for every editor's boxes and for the parameters'
    own text rule. */
namespace typed_text
{
/** What a box reads: a number in its unit (dB, ms or none), a frequency (which also takes a
    "k"), or a choice by its text or number. */
enum class Reads
{
    number,
    hertz,
    choice
};

struct Outcome
{
    enum Kind
    {
        keep,    // the value stays as it was
        lowest,  // the range's start
        highest, // the range's end
        read     // the number, clamped to the range and snapped to its steps
    } kind;
    double number = 0.0;
};

struct Row
{
    const char* text;
    Outcome inNumber, inHertz, inChoice;
};

inline constexpr Outcome kKeep{Outcome::keep};
inline constexpr Outcome kLowest{Outcome::lowest};
inline constexpr Outcome kHighest{Outcome::highest};
constexpr Outcome read (double number)
{
    return {Outcome::read, number};
}

inline const Row kRows[] = {
    {"nan", kKeep, kKeep, kKeep},
    {"NaN", kKeep, kKeep, kKeep},
    {"inf", kHighest, kHighest, kKeep},
    {"-inf", kLowest, kLowest, kKeep},
    {"1e999", kHighest, kHighest, kKeep},
    {"", kKeep, kKeep, kKeep},
    {"  ", kKeep, kKeep, kKeep},
    {"abc", kKeep, kKeep, kKeep},
    {"-5", read (-5.0), read (-5.0), kKeep},
    {"1e3", read (1000.0), read (1000.0), kKeep},
    {"1,5k", kKeep, read (1500.0), kKeep},
    {"-1k", kKeep, kLowest, kKeep},
    {"12 34", kKeep, kKeep, kKeep},
};

inline Outcome outcomeIn (const Row& row, Reads reads)
{
    return reads == Reads::hertz ? row.inHertz : reads == Reads::number ? row.inNumber : row.inChoice;
}

/** The real value the parameter holds after the outcome, from `before`. */
inline float expectedValue (const Outcome& outcome, const juce::RangedAudioParameter& parameter, float before)
{
    const auto& range = parameter.getNormalisableRange ();
    switch (outcome.kind)
    {
        case Outcome::keep:
            return before;
        case Outcome::lowest:
            return range.start;
        case Outcome::highest:
            return range.end;
        case Outcome::read:
            break;
    }
    return range.snapToLegalValue (
        (float) juce::jlimit ((double) range.start, (double) range.end, outcome.number));
}

/** A value inside the range, off its ends and off every number the table reads. */
inline float startingValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (0.37f);
}

inline float realValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue ());
}

struct Box
{
    juce::Slider* slider;
    const char* parameterId;
    Reads reads;
};

/** Types every text of the table into every box as a user does, each time from the
    starting value: the parameter and the box then hold the outcome, never a value that is
    not a finite number. */
inline void typeEveryText (juce::AudioProcessorValueTreeState& state, std::initializer_list<Box> boxes)
{
    for (const auto& box : boxes)
    {
        ASSERT_NE (box.slider, nullptr) << box.parameterId;
        auto* parameter = state.getParameter (box.parameterId);
        ASSERT_NE (parameter, nullptr) << box.parameterId;
        for (const auto& row : kRows)
        {
            const float before = startingValue (*parameter);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (before));
            ASSERT_TRUE (ui_test::typeInto (*box.slider, row.text))
                << box.parameterId << " \"" << row.text << '"';

            const float after = realValue (*parameter);
            EXPECT_FLOAT_EQ (after, expectedValue (outcomeIn (row, box.reads), *parameter, before))
                << box.parameterId << " \"" << row.text << '"';
            EXPECT_TRUE (std::isfinite (box.slider->getValue ()))
                << box.parameterId << " \"" << row.text << '"';
            EXPECT_FLOAT_EQ ((float) box.slider->getValue (), after)
                << box.parameterId << " \"" << row.text << '"';
        }
    }
}
} // namespace typed_text
