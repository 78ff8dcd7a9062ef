/*
 * Pins down the parameters the host sees: their order, ids, names, ranges, defaults and texts. A
 * bare processor builds the real parameter tree, and kRows holds the expected values in the host's
 * order, so one index serves the table, the host's list and the group members. The carve frequency
 * has its own mapping, snapping and text functions, which are tested directly and then through the
 * parameter. Sessions and automation depend on ids and ranges, so a failure here can mean that
 * saved settings would load differently.
 */
#include "CarveFrequencyRange.h"
#include "Receiver2Parameters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** The smallest processor that can own Receiver II's parameter tree and groups. */
class LayoutHost : public juce::AudioProcessor
{
public:
    // Hands an empty layout to the private constructor, which fills it and then moves it into the
    // tree. The temporary lives until that constructor has finished, so both steps work on the
    // same object.
    LayoutHost ()
        : LayoutHost (juce::AudioProcessorValueTreeState::ParameterLayout{})
    {
    }

    const juce::String getName () const override { return "host"; }
    void prepareToPlay (double, int) override {}
    void releaseResources () override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds () const override { return 0; }
    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    juce::AudioProcessorEditor* createEditor () override { return nullptr; }
    bool hasEditor () const override { return false; }
    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    // Must stay declared before tree, because members are initialised in declaration order: create
    // () has to fill the layout before the tree takes it over. The other way round, the tree would
    // be built from an empty layout.
    const ReceiverEdition::ParameterGroups groups;
    juce::AudioProcessorValueTreeState tree;

private:
    explicit LayoutHost (juce::AudioProcessorValueTreeState::ParameterLayout&& layout)
        : groups (Receiver2Parameters::create (layout))
        , tree (*this, nullptr, "Parameters", std::move (layout))
    {
    }
};

// Throws on an unknown id, so a misspelt or removed parameter fails the test with its name instead
// of a null dereference. The reference is valid only as long as the host lives.
juce::RangedAudioParameter& param (LayoutHost& host, const char* id)
{
    auto* p = host.tree.getParameter (id);
    if (p == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *p;
}

struct ParameterRow
{
    const char* id;
    // Compared exactly, including the blank at the end of "Receive ".
    const char* name;
    // In real units, not normalised; a skew of 1 is a linear range.
    float start, end, interval, skew, defaultValue;
};

// Choices and switches are listed by their index range; skew 1 and interval 1 there.
const ParameterRow kRows[] = {
    {"receiver", "Receive ", 0, 3, 1, 1, 0},
    {"sync_enabled", "Sync Parameters", 0, 1, 1, 1, 0},
    {"attack", "Attack", 5, 1000, 1, 0.5f, 70},
    {"release", "Release", 50, 2000, 1, 0.5f, 400},
    {"amount", "Amount", 0, 40, 0.1f, 0.5f, 15},
    {"threshold", "Threshold", -50, 0, 1, 1.2f, -35},
    {"bypass", "Bypass", 0, 1, 1, 1, 0},
    {"lookahead", "Lookahead", 0, 5, 1, 1, 0},
    {"eq_carve", "EQ Carve", 0, 1, 1, 1, 0},
    {"meter_source", "Meter Source", 0, 1, 1, 1, 0},
    {"carve_freq", "Carve Frequency", 20, 20000, 0, 1, 2000},
    {"carve_depth", "Carve Depth", 0, 36, 0.1f, 0.6309297680854797f, 12},
    {"carve_width", "Carve Width", 0.3f, 5.0f, 0.01f, 0.3640024960041046f, 0.7f},
};
} // namespace

TEST (ReceiverParameters, HostSeesThirteenParametersInOrderWithExactIdsNamesRangesAndDefaults)
{
    LayoutHost host;
    const auto& params = host.getParameters ();
    // Stops the test on a wrong count, since the loop indexes both the list and kRows up to 12.
    ASSERT_EQ (params.size (), 13);

    for (int i = 0; i < 13; ++i)
    {
        const auto& row = kRows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID (), row.id);
        // The 100 is the longest text accepted, well above the length of these names, so nothing
        // is shortened.
        EXPECT_EQ (p->getName (100), row.name);
        EXPECT_EQ (p->getVersionHint (), 1);
        const auto& range = p->getNormalisableRange ();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // The carve frequency is mapped by its own curve and not by a power skew, so the interval
        // and skew in its row are not compared; the CarveFrequency tests cover the curve and the
        // steps.
        if (std::string (row.id) != "carve_freq")
        {
            EXPECT_FLOAT_EQ (range.interval, row.interval);
            EXPECT_FLOAT_EQ (range.skew, row.skew);
        }
        // The default is stored normalised, so it is converted back to real units first, with a
        // small tolerance for the rounding of the skewed ranges.
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue ()), row.defaultValue, 1.0e-4f);
        // A fresh tree must also stand at its defaults, not merely report them.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue ()), row.defaultValue, 1.0e-4f);
    }
}

TEST (ReceiverParameters, EveryGroupMemberIsTheTreesParameterAtItsPlace)
{
    LayoutHost host;
    const auto& common = host.groups.common;
    // The carve group is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE (host.groups.carve.has_value ());
    const auto& carve = *host.groups.carve;
    // In declaration order, which is the order of kRows.
    const juce::AudioProcessorParameter* members[] = {
        &common.receiver,  &common.syncEnabled, &common.attack,    &common.release, &common.amount,
        &common.threshold, &common.bypass,      &common.lookahead, &carve.eqCarve,  &carve.meterSource,
        &carve.frequency,  &carve.depth,        &carve.width};
    const auto& params = host.getParameters ();
    // Equal counts keep the index inside members and kRows.
    ASSERT_EQ (params.size (), (int) std::size (members));
    for (int i = 0; i < params.size (); ++i)
    {
        SCOPED_TRACE (kRows[i].id);
        // Compares addresses: the group must refer to the very object the host automates, and
        // another parameter with the same settings would fail.
        EXPECT_EQ (members[i], params[i]);
    }
}

TEST (ReceiverParameters, ChoiceItemsKeepTheirBlanks)
{
    LayoutHost host;
    auto* receiver = dynamic_cast<juce::AudioParameterChoice*> (&param (host, "receiver"));
    auto* lookahead = dynamic_cast<juce::AudioParameterChoice*> (&param (host, "lookahead"));
    ASSERT_NE (receiver, nullptr);
    ASSERT_NE (lookahead, nullptr);
    // The two blanks before each number are part of the text.
    EXPECT_EQ (receiver->choices, juce::StringArray ({"Recv  1", "Recv  2", "Recv  3", "Recv  4"}));
    EXPECT_EQ (lookahead->choices,
               juce::StringArray ({"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"}));
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (&param (host, "bypass")), nullptr);
}

TEST (ReceiverParameters, CarveSkewsPutTheDefaultsInTheMiddle)
{
    LayoutHost host;
    // With a skew the real value is start + length * 0.5^(1 / skew) at half travel. The depth skew
    // makes that power 12 / 36, so the middle is 12 dB, its default. The width skew makes it 0.7 /
    // 4.7, so the middle is 0.3 + 0.7 = 1.0, while the width's default is 0.7.
    EXPECT_NEAR (param (host, "carve_depth").convertFrom0to1 (0.5f), 12.0f, 1.0e-4f);
    EXPECT_NEAR (param (host, "carve_width").convertFrom0to1 (0.5f), 1.0f, 1.0e-4f);
    // The stored floats are the exact logarithm ratios.
    EXPECT_FLOAT_EQ (Receiver2Parameters::kCarveDepthSkew, (float) (std::log (0.5) / std::log (12.0 / 36.0)));
    EXPECT_FLOAT_EQ (Receiver2Parameters::kCarveWidthSkew, (float) (std::log (0.5) / std::log (0.7 / 4.7)));
}

TEST (CarveFrequency, MappingHitsItsAnchorsAndInvertsExactly)
{
    // The ends and the middle are fixed points of the curve, and positions outside 0..1 give the
    // end frequencies.
    EXPECT_NEAR (CarveFrequencyRange::fromNormalised (20, 20000, 0.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (CarveFrequencyRange::fromNormalised (20, 20000, 0.5f), 2000.0f, 1.0e-2f);
    EXPECT_NEAR (CarveFrequencyRange::fromNormalised (20, 20000, 1.0f), 20000.0f, 1.0e-1f);
    EXPECT_NEAR (CarveFrequencyRange::fromNormalised (20, 20000, -0.3f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (CarveFrequencyRange::fromNormalised (20, 20000, 1.7f), 20000.0f, 1.0e-1f);

    // Quadratic on both sides of the middle: a quarter of the way gives 3/4 of the log distance below 2 kHz.
    const double c = std::log (100.0) / std::log (1000.0);
    // Here c is 2/3, the share of the log range that lies below 2 kHz. A quarter of the travel
    // reaches 3/4 of it, an exponent of 0.5, so the result is 20 * 1000^0.5, about 632 Hz.
    const float quarter = CarveFrequencyRange::fromNormalised (20, 20000, 0.25f);
    EXPECT_NEAR (quarter, std::exp (std::log (20.0) + (c - c * 0.25) * std::log (1000.0)), 1.0e-2);
    EXPECT_GT (quarter, 20.0f);
    EXPECT_LT (quarter, 2000.0f);

    // The positions lie on both sides of 0.5 and on it, so both halves of the curve and their
    // joint are inverted.
    for (float x : {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f})
        EXPECT_NEAR (
            CarveFrequencyRange::toNormalised (20, 20000, CarveFrequencyRange::fromNormalised (20, 20000, x)),
            x, 1.0e-5f)
            << x;

    // Out of range hertz clamp to the ends.
    EXPECT_FLOAT_EQ (CarveFrequencyRange::toNormalised (20, 20000, 5.0f), 0.0f);
    EXPECT_FLOAT_EQ (CarveFrequencyRange::toNormalised (20, 20000, 30000.0f), 1.0f);
}

TEST (CarveFrequency, SnapsToStepsThatGrowWithTheFrequency)
{
    // The rows fit steps of 1 below 100 Hz, then 5, 10, 25, 50 and 100: 123 goes to 125, 987 to
    // 990, 4987 to 4975, 7530 to 7550 and 15049 to 15000. Halves go up, as 99.5 does, and results
    // stay within 20..20000.
    const std::pair<float, float> rows[] = {
        {99.4f, 99.0f},     {99.5f, 100.0f},      {123.0f, 125.0f},     {987.0f, 990.0f},
        {1012.0f, 1000.0f}, {4987.0f, 4975.0f},   {7530.0f, 7550.0f},   {15049.0f, 15000.0f},
        {5.0f, 20.0f},      {25000.0f, 20000.0f}, {19990.0f, 20000.0f}, {502.5f, 500.0f},
    };
    for (auto [in, out] : rows)
        EXPECT_FLOAT_EQ (CarveFrequencyRange::snap (20, 20000, in), out) << in;
}

TEST (CarveFrequency, TextBothWays)
{
    LayoutHost host;
    auto& freq = param (host, "carve_freq");
    // From 1000 Hz the text is in kilohertz with two decimals, from 10000 Hz with one. The form is
    // chosen before rounding, so 9999 reads "10.00k" and not "10.0k". These calls pass the raw
    // value, which is why 999 appears unsnapped.
    const std::pair<float, const char*> toText[] = {
        {440.0f, "440 Hz"},  {999.0f, "999 Hz"},  {1000.0f, "1.00k"},  {2000.0f, "2.00k"},
        {9999.0f, "10.00k"}, {10000.0f, "10.0k"}, {12500.0f, "12.5k"}, {20.0f, "20 Hz"},
    };
    for (auto [value, text] : toText)
        EXPECT_EQ (CarveFrequencyRange::valueToText (value, 100), juce::String (text)) << value;

    // Through the parameter the value is snapped first: 999 is not a legal value, 990 is.
    EXPECT_EQ (freq.getText (freq.convertTo0to1 (990.0f), 100), "990 Hz");
    EXPECT_EQ (freq.getText (freq.convertTo0to1 (12500.0f), 100), "12.5k");

    // Typed text: a frequency with a kilo and a unit, snapped; text that is no number gives
    // back the value held.
    const std::pair<const char*, float> fromText[] = {
        {"2.5k", 2500.0f}, {"2.5 kHz", 2500.0f}, {"440 Hz", 440.0f}, {" 3K ", 3000.0f},
        {"987", 990.0f},   {"40k", 20000.0f},    {"abc", 2000.0f},   {"nan", 2000.0f},
    };
    // getValueForText returns a normalised position, so it is converted back to hertz. Nothing
    // here sets the parameter, so the value held, which "abc" and "nan" fall back to, is still the
    // default of 2000; "40k" is a number and is clamped to 20000.
    for (auto [text, value] : fromText)
        EXPECT_FLOAT_EQ (freq.convertFrom0to1 (freq.getValueForText (text)), value) << text;

    auto& depth = param (host, "carve_depth");
    auto& width = param (host, "carve_width");
    // Depth shows one decimal and its unit, width two decimals and none, matching their intervals
    // of 0.1 and 0.01.
    EXPECT_EQ (depth.getText (depth.convertTo0to1 (12.0f), 100), "12.0 dB");
    EXPECT_EQ (width.getText (width.convertTo0to1 (0.7f), 100), "0.70");
    // A bare number is accepted without the unit. Both typed values lie on the parameters' steps,
    // so snapping does not move them.
    EXPECT_NEAR (depth.convertFrom0to1 (depth.getValueForText ("6.5")), 6.5f, 1.0e-4f);
    EXPECT_NEAR (width.convertFrom0to1 (width.getValueForText ("2.25")), 2.25f, 1.0e-4f);
}
