/*
 * Tests how typed text becomes a number in a unit or an index into a list of choices. Number cases
 * are rows of text, unit and expected result, and one parameterised test runs once per row. Two
 * plain tests cover the length limit and the lookup of choices.
 */
#include "TypedValueText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
using Unit = TypedValueText::Unit;
constexpr double kInf = std::numeric_limits<double>::infinity ();
const std::optional<double> kNone;

struct Row
{
    const char* text;
    Unit unit;
    std::optional<double> expected; // nothing: the text is no number in that unit
};

// GoogleTest finds this by argument-dependent lookup, so it stays in Row's namespace. The names
// are indexed by the enum's value and must keep the order of Unit.
void PrintTo (const Row& row, std::ostream* out)
{
    const char* const units[] = {"a bare number", "dB", "ms", "Hz"};
    *out << '"' << row.text << "\" in " << units[(int) row.unit];
}

struct TypedNumber : ::testing::TestWithParam<Row>
{
};
} // namespace

TEST_P (TypedNumber, ReadsOneNumberWithTheUnitsWordOrNothing)
{
    const auto& row = GetParam ();
    const auto read = TypedValueText::number (row.text, row.unit);
    // An assertion, not an expectation: it ends the test on a mismatch, so below here read and
    // expected either both hold a value or both are empty.
    ASSERT_EQ (read.has_value (), row.expected.has_value ()) << (read ? *read : 0.0);
    if (read.has_value ())
    {
        EXPECT_FALSE (std::isnan (*read));
        // Infinities are compared for equality, which also checks the sign, since inf minus inf is
        // NaN and has no usable distance. The tolerance for finite values is relative, so an
        // expected 0 must match exactly.
        if (std::isinf (*row.expected))
            EXPECT_EQ (*read, *row.expected);
        else
            EXPECT_NEAR (*read, *row.expected, std::abs (*row.expected) * 1e-12);
    }
}

// A row fails when what follows the number is not one of the unit's words: "1,000.5" reads as
// 1.000 and leaves ".5", "infinite" leaves "inite", and "2e" leaves "e". "2.5 kHz" reads 2.5, then
// "khz" multiplies it by 1000 to give 2500.
INSTANTIATE_TEST_SUITE_P (
    TypedValueText, TypedNumber,
    ::testing::Values (
        // Not a number in any unit: the value stays.
        Row{"nan", Unit::none, kNone}, Row{"NaN", Unit::decibels, kNone}, Row{"-nan", Unit::hertz, kNone},
        Row{"", Unit::decibels, kNone}, Row{"  ", Unit::hertz, kNone}, Row{"abc", Unit::none, kNone},
        Row{"12 34", Unit::decibels, kNone}, Row{"12 34", Unit::hertz, kNone},
        Row{"2.5.1k", Unit::hertz, kNone}, Row{"1,000.5", Unit::none, kNone}, Row{".", Unit::none, kNone},
        Row{"-", Unit::none, kNone}, Row{"+-5", Unit::none, kNone}, Row{"- 5", Unit::none, kNone},
        Row{"e3", Unit::none, kNone}, Row{"2e", Unit::none, kNone}, Row{"xyz", Unit::hertz, kNone},
        Row{"Hz", Unit::hertz, kNone}, Row{"k", Unit::hertz, kNone}, Row{"kHz", Unit::hertz, kNone},
        Row{"5 ms", Unit::decibels, kNone}, Row{"5 dB", Unit::milliseconds, kNone},
        Row{"5 dB", Unit::none, kNone}, Row{"1k", Unit::decibels, kNone}, Row{"1,5k", Unit::decibels, kNone},
        Row{"5 dB dB", Unit::decibels, kNone}, Row{"infinite", Unit::none, kNone},
        Row{"5x", Unit::none, kNone},
        // Infinities and numbers beyond double, which the caller clamps.
        Row{"inf", Unit::decibels, kInf}, Row{"-inf", Unit::decibels, -kInf},
        Row{"Infinity", Unit::none, kInf}, Row{"1e999", Unit::hertz, kInf}, Row{"-1e999", Unit::none, -kInf},
        Row{"1e999k", Unit::hertz, kInf}, Row{"1e-999", Unit::none, 0.0},
        // Signs, decimal points and commas, exponents, blanks.
        Row{"-5", Unit::decibels, -5.0}, Row{"+5", Unit::decibels, 5.0},
        Row{" -42.5 ", Unit::decibels, -42.5}, Row{"-42,5", Unit::decibels, -42.5},
        Row{".5", Unit::none, 0.5}, Row{"5.", Unit::none, 5.0}, Row{"1e3", Unit::decibels, 1000.0},
        Row{"1E3", Unit::hertz, 1000.0}, Row{"2.5e-1", Unit::none, 0.25}, Row{"1e+2", Unit::none, 100.0},
        Row{"007", Unit::none, 7.0},
        // Each unit's words, in any case, with or without a blank.
        Row{"-12 dB", Unit::decibels, -12.0}, Row{"-12dB", Unit::decibels, -12.0},
        Row{"-12 DB", Unit::decibels, -12.0}, Row{"250 ms", Unit::milliseconds, 250.0},
        Row{"250MS", Unit::milliseconds, 250.0}, Row{"440", Unit::hertz, 440.0},
        Row{"440 Hz", Unit::hertz, 440.0}, Row{"1k", Unit::hertz, 1000.0}, Row{"3K", Unit::hertz, 3000.0},
        Row{" 3K ", Unit::hertz, 3000.0}, Row{"2.5 kHz", Unit::hertz, 2500.0},
        Row{"12.5k", Unit::hertz, 12500.0}, Row{"2.00k", Unit::hertz, 2000.0},
        Row{"1,5k", Unit::hertz, 1500.0}, Row{"-1k", Unit::hertz, -1000.0},
        Row{"1e3 Hz", Unit::hertz, 1000.0}, Row{"0.25KHZ", Unit::hertz, 250.0}));

TEST (TypedValueText, PastedTextOfAMillionDigitsIsNoNumber)
{
    // Both long texts exceed the limit of 256 characters and are refused before any digit is read.
    // The second is long because of blanks between its digits, which trimming the ends does not
    // remove. The last text has 251 characters and still gives 7.
    const auto digits = juce::String::repeatedString ("9", 1000000);
    EXPECT_FALSE (TypedValueText::number (digits, Unit::none).has_value ());
    EXPECT_FALSE (
        TypedValueText::number ("1" + juce::String::repeatedString (" ", 1000000) + "2", Unit::none));
    // The longest a user types still reads.
    EXPECT_EQ (TypedValueText::number (juce::String::repeatedString ("0", 250) + "7", Unit::none), 7.0);
}

TEST (TypedValueText, ReadsAChoiceByItsTextOrItsNumber)
{
    const juce::StringArray choices{"Recv  1", "Recv  2", "Recv  3", "Recv  4"};
    // The choices have two blanks in their text, so "Recv  3" matches exactly at index 2, while
    // "Recv 3" is neither a choice nor a bare number. "3" matches no text and is read as a number
    // counted from 1, giving 2. "99999999999" has 11 digits, more than the 9 allowed, and is
    // refused before conversion to int.
    const std::pair<const char*, int> rows[] = {
        {"Recv  3", 2}, {"3", 2},    {" 4 ", 3}, {"1", 0}, {"Recv  1", 0}, {"0", -1},           {"5", -1},
        {"-1", -1},     {"2.0", -1}, {"3x", -1}, {"", -1}, {"Recv 3", -1}, {"99999999999", -1},
    };
    for (const auto& [text, index] : rows)
        EXPECT_EQ (TypedValueText::choiceIndex (text, choices), index) << '"' << text << '"';
}
