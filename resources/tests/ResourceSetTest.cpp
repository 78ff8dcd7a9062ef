#include <Receiver1Resources.h>
#include <Receiver2Resources.h>
#include <Send1Resources.h>
#include <Send2Resources.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using NamedResourceLookup = const char* (*) (const char*, int&);

/** A film strip: base + frame number zero-padded to `digits` + "_png". */
struct Strip
{
    const char* base;
    int first;
    int last;
    int digits;
    int width;
    int height;
    int firstDistinctFrame; // frames before it are never shown and may repeat it
};

struct Fixed
{
    const char* name;
    int width;
    int height;
};

/** Two images that stand for different states and must not look alike. */
struct Contrast
{
    const char* a;
    const char* b;
};

struct Bundle
{
    const char* label;
    NamedResourceLookup lookup;
    std::vector<Strip> strips;
    std::vector<Fixed> images;
    std::vector<Contrast> contrasts;
};

// The resources each editor and look asks for, with the pixel sizes they are drawn from.
const std::vector<Bundle>& bundles ()
{
    static const std::vector<Bundle> all{
        {"Receiver2",
         &Receiver2Resources::getNamedResource,
         {{"vu_", 0, 85, 4, 397, 257, 0},
          {"GATE_", 0, 128, 5, 72, 400, 0},
          {"mediumKnob_", 0, 128, 5, 214, 216, 0},
          {"smallKnob_", 0, 128, 5, 106, 110, 0},
          {"GATE_knob_", 0, 128, 5, 72, 400, 0}},
         {{"ButtonON_png", 92, 60},
          {"ButtonOFF_png", 92, 60},
          {"SyncButtonON_png", 92, 60},
          {"SyncButtonACT_png", 92, 60},
          {"SwitchONTWO_png", 58, 32},
          {"SwitchOFF_png", 58, 32},
          {"quorrinBGv2_png", 800, 600}},
         {{"ButtonON_png", "ButtonOFF_png"},
          {"SyncButtonON_png", "SyncButtonACT_png"},
          {"SyncButtonACT_png", "ButtonOFF_png"},
          {"SyncButtonON_png", "ButtonON_png"},
          {"SwitchONTWO_png", "SwitchOFF_png"},
          {"vu_0000_png", "vu_0085_png"}}},
        {"Send2",
         &Send2Resources::getNamedResource,
         {{"vu_", 0, 85, 4, 397, 257, 0},
          {"GATE_", 0, 128, 5, 72, 400, 0},
          {"mediumKnob_", 0, 128, 5, 214, 216, 0},
          {"smallKnob_", 0, 128, 5, 106, 110, 0},
          {"GATE_knob_", 0, 128, 5, 72, 400, 0}},
         {{"ButtonON_png", 92, 60},
          {"ButtonOFF_png", 92, 60},
          {"SwitchONTWO_png", 58, 32},
          {"SwitchOFF_png", 58, 32},
          {"sendbackgroundtwo_png", 800, 600}},
         {{"ButtonON_png", "ButtonOFF_png"}, {"SwitchONTWO_png", "SwitchOFF_png"}}},
        {"Receiver1",
         &Receiver1Resources::getNamedResource,
         {{"vu_", 0, 85, 4, 199, 129, 0},
          {"amount_", 0, 256, 4, 241, 241, 1},
          {"attack_", 0, 128, 4, 120, 120, 1},
          {"release_", 0, 128, 4, 120, 120, 1},
          {"threshold_", 0, 128, 4, 57, 205, 0}},
         {{"threshold_scale_png", 25, 305},
          {"switchButtonOn_png", 50, 26},
          {"switchButtonOff_png", 50, 26},
          {"recButtonOn_png", 75, 55},
          {"recButtonOff_png", 75, 55},
          {"SyncParamsOn_png", 75, 55},
          {"SyncParamsOff_png", 75, 55},
          {"SyncButtonACT_png", 75, 55},
          {"quorrinBGv2_png", 1000, 600}},
         {{"switchButtonOn_png", "switchButtonOff_png"},
          {"recButtonOn_png", "recButtonOff_png"},
          {"SyncParamsOn_png", "SyncButtonACT_png"},
          {"SyncParamsOn_png", "SyncParamsOff_png"},
          {"SyncButtonACT_png", "SyncParamsOff_png"}}},
        {"Send1",
         &Send1Resources::getNamedResource,
         {{"GATE_", 0, 128, 5, 72, 400, 0}, {"GATE_knob_", 0, 128, 5, 80, 448, 0}},
         {{"sendButtonOnv2_png", 75, 55}, {"sendButtonOffv2_png", 75, 55}, {"quorrinSendBGv2_png", 333, 600}},
         {{"sendButtonOnv2_png", "sendButtonOffv2_png"}}},
    };
    return all;
}

juce::String frameName (const Strip& strip, int frame)
{
    return juce::String (strip.base) + juce::String (frame).paddedLeft ('0', strip.digits) + "_png";
}

juce::Image decode (const Bundle& bundle, const juce::String& name)
{
    int size = 0;
    const char* data = bundle.lookup (name.toRawUTF8 (), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

/** Mean difference of two equal-sized images over all channels, 0 (same) to 1. */
double meanDifference (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    for (int y = 0; y < a.getHeight (); ++y)
        for (int x = 0; x < a.getWidth (); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed () - q.getRed ()) + std::abs (p.getGreen () - q.getGreen ()) +
                   std::abs (p.getBlue () - q.getBlue ()) + std::abs (p.getAlpha () - q.getAlpha ());
        }
    return sum / (4.0 * 255.0 * a.getWidth () * a.getHeight ());
}

/** Share of pixels that change visibly (by more than a fifth of the range in some channel). */
double changedShare (const juce::Image& a, const juce::Image& b)
{
    int changed = 0;
    for (int y = 0; y < a.getHeight (); ++y)
        for (int x = 0; x < a.getWidth (); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const int most =
                juce::jmax (std::abs (p.getRed () - q.getRed ()), std::abs (p.getGreen () - q.getGreen ()),
                            std::abs (p.getBlue () - q.getBlue ()), std::abs (p.getAlpha () - q.getAlpha ()));
            changed += most > 51 ? 1 : 0;
        }
    return (double) changed / (a.getWidth () * a.getHeight ());
}

void PrintTo (const Bundle& bundle, std::ostream* out)
{
    *out << bundle.label;
}

class ResourceSetTest : public ::testing::TestWithParam<Bundle>
{
};
} // namespace

TEST_P (ResourceSetTest, EveryStripFrameExistsAndDecodesAtItsSize)
{
    const auto& bundle = GetParam ();
    for (const auto& strip : bundle.strips)
        for (int frame = strip.first; frame <= strip.last; ++frame)
        {
            const auto name = frameName (strip, frame);
            const auto image = decode (bundle, name);
            ASSERT_TRUE (image.isValid ()) << bundle.label << " " << name;
            EXPECT_EQ (image.getWidth (), strip.width) << bundle.label << " " << name;
            EXPECT_EQ (image.getHeight (), strip.height) << bundle.label << " " << name;
        }
}

TEST_P (ResourceSetTest, EveryFixedImageExistsAndDecodesAtItsSize)
{
    const auto& bundle = GetParam ();
    for (const auto& fixed : bundle.images)
    {
        const auto image = decode (bundle, fixed.name);
        ASSERT_TRUE (image.isValid ()) << bundle.label << " " << fixed.name;
        EXPECT_EQ (image.getWidth (), fixed.width) << bundle.label << " " << fixed.name;
        EXPECT_EQ (image.getHeight (), fixed.height) << bundle.label << " " << fixed.name;
    }
}

// A frame drawn twice (or a number skipped) leaves two neighbours alike and the control
// stuck for a step.
TEST_P (ResourceSetTest, NeighbouringShownFramesDiffer)
{
    const auto& bundle = GetParam ();
    for (const auto& strip : bundle.strips)
    {
        auto previous = decode (bundle, frameName (strip, strip.firstDistinctFrame));
        for (int frame = strip.firstDistinctFrame + 1; frame <= strip.last; ++frame)
        {
            auto current = decode (bundle, frameName (strip, frame));
            ASSERT_TRUE (current.isValid () && previous.isValid ());
            EXPECT_GT (meanDifference (previous, current), 0.0)
                << bundle.label << " " << frameName (strip, frame);
            previous = current;
        }
    }
}

// States that a user tells apart at a glance must differ in more than a few pixels.
TEST_P (ResourceSetTest, StateImagesAreClearlyDifferent)
{
    const auto& bundle = GetParam ();
    for (const auto& contrast : bundle.contrasts)
    {
        const auto a = decode (bundle, contrast.a);
        const auto b = decode (bundle, contrast.b);
        ASSERT_TRUE (a.isValid () && b.isValid ()) << contrast.a << " " << contrast.b;
        ASSERT_EQ (a.getBounds (), b.getBounds ());
        EXPECT_GT (changedShare (a, b), 0.03) << bundle.label << " " << contrast.a << " vs " << contrast.b;
    }
}

TEST_P (ResourceSetTest, EmbedsMontserratRegular)
{
    const auto& bundle = GetParam ();
    int size = 0;
    const char* data = bundle.lookup ("MontserratRegular_ttf", size);
    ASSERT_NE (data, nullptr) << bundle.label;

    const auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    ASSERT_NE (typeface, nullptr) << bundle.label;
    EXPECT_EQ (typeface->getName (), "Montserrat");
    EXPECT_EQ (typeface->getStyle (), "Regular");
}

INSTANTIATE_TEST_SUITE_P (Bundles, ResourceSetTest, ::testing::ValuesIn (bundles ()),
                          [] (const ::testing::TestParamInfo<Bundle>& row)
                          { return std::string (row.param.label); });
