#include "TypedValueText.h"

#include <gtest/gtest.h>

TEST (TypedValueText, ReadsHertzWithOrWithoutAKiloAndAUnit)
{
    const std::pair<const char*, float> rows[] = {
        {"440", 440.0f},   {"440 Hz", 440.0f}, {"1k", 1000.0f},      {"1K", 1000.0f},     {"3K", 3000.0f},
        {" 3K ", 3000.0f}, {"2.5k", 2500.0f},  {"2.5 kHz", 2500.0f}, {"12.5k", 12500.0f}, {"2.00k", 2000.0f},
        {"0.25k", 250.0f}, {"8000", 8000.0f},  {"abc", 0.0f},        {"", 0.0f},          {"k", 0.0f},
    };
    for (const auto& [text, hertz] : rows)
        EXPECT_FLOAT_EQ (TypedValueText::hertz (text), hertz) << '"' << text << '"';

    // What a box takes as a number at all: any digit, with or without a unit.
    for (const auto* text : {"0", "440", "2.5 kHz", ".5k", "k9"})
        EXPECT_TRUE (TypedValueText::holdsNumber (text)) << '"' << text << '"';
    for (const auto* text : {"", " ", "abc", "Hz", "k", ".", "kHz"})
        EXPECT_FALSE (TypedValueText::holdsNumber (text)) << '"' << text << '"';
}

TEST (TypedValueText, ReadsAChoiceByItsTextOrItsNumber)
{
    const juce::StringArray choices{"Recv  1", "Recv  2", "Recv  3", "Recv  4"};
    const std::pair<const char*, int> rows[] = {
        {"Recv  3", 2}, {"3", 2},    {" 4 ", 3}, {"1", 0}, {"Recv  1", 0}, {"0", -1},           {"5", -1},
        {"-1", -1},     {"2.0", -1}, {"3x", -1}, {"", -1}, {"Recv 3", -1}, {"99999999999", -1},
    };
    for (const auto& [text, index] : rows)
        EXPECT_EQ (TypedValueText::choiceIndex (text, choices), index) << '"' << text << '"';
}
