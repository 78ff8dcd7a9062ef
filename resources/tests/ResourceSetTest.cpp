#include <Receiver1Resources.h>
#include <Receiver2Resources.h>
#include <Send1Resources.h>
#include <Send2Resources.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include "MeterScale.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

/** A key image whose word must read at the size the editor shows it. */
struct Key
{
    const char* name;
    int shownWidth; // the size the image is fitted into by the look
    int shownHeight;
    juce::Rectangle<float> word; // where the word lies, as fractions of the image
};

/** A handle strip drawn over a level strip of the same shown height. */
struct HandleOverMeter
{
    const char* handleBase;
    const char* meterBase;
    int shownHeight;
    /** Where on the meter strip the handle's value lies; between two frames, the meter's
        height there is taken between theirs. */
    std::function<double (int)> meterFrameForHandleFrame;
};

/** Two frames of a knob strip whose pointer stands upright and level, and the size the
    editor stretches the frames to. */
struct StretchedKnob
{
    const char* base;
    int uprightFrame;
    int levelFrame;
    int shownWidth;
    int shownHeight;
};

struct Bundle
{
    const char* label;
    NamedResourceLookup lookup;
    std::vector<Strip> strips;
    std::vector<Fixed> images;
    std::vector<Contrast> contrasts;
    std::vector<Key> keys;
    std::vector<HandleOverMeter> handles;
    std::vector<StretchedKnob> knobs;
    /** Knob strips shared by gain knobs, whose middle frame (0 dB) must not read as a boost. */
    std::vector<const char*> gainKnobStrips;
};

const juce::Rectangle<float> kKeyWord{0.08f, 0.42f, 0.84f, 0.46f};

double sameFrame (int frame)
{
    return frame;
}

// The threshold handle stands for a skewed -50..0 dB value: the meter frame of that level.
double levelFrameOfThreshold (int frame)
{
    const double db = MeterScale::thresholdDbForFrame (frame);
    return (db - MeterScale::kLevelFloorDb) / -MeterScale::kLevelFloorDb * 128.0;
}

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
          {"vu_0000_png", "vu_0085_png"}},
         {{"ButtonON_png", 46, 30, kKeyWord},
          {"ButtonOFF_png", 46, 30, kKeyWord},
          {"SyncButtonON_png", 46, 30, kKeyWord},
          {"SyncButtonACT_png", 46, 30, kKeyWord}},
         {{"GATE_knob_", "GATE_", 200, levelFrameOfThreshold}},
         {},
         {}},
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
         {{"ButtonON_png", "ButtonOFF_png"}, {"SwitchONTWO_png", "SwitchOFF_png"}},
         {{"ButtonON_png", 46, 30, kKeyWord}, {"ButtonOFF_png", 46, 30, kKeyWord}},
         {{"GATE_knob_", "GATE_", 200, sameFrame}},
         {},
         {"smallKnob_", "mediumKnob_"}},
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
          {"SyncButtonACT_png", "SyncParamsOff_png"}},
         {{"SyncParamsOn_png", 50, 46, kKeyWord},
          {"SyncParamsOff_png", 50, 46, kKeyWord},
          {"SyncButtonACT_png", 50, 46, kKeyWord}},
         {},
         // Frame k shows position (k - 1) / (last - 1): upright at 0.5, level at 5/6.
         {{"attack_", 65, 107, 127, 111}, {"release_", 65, 107, 127, 111}, {"amount_", 129, 214, 254, 238}},
         {}},
        {"Send1",
         &Send1Resources::getNamedResource,
         {{"GATE_", 0, 128, 5, 72, 400, 0}, {"GATE_knob_", 0, 128, 5, 80, 448, 0}},
         {{"sendButtonOnv2_png", 75, 55}, {"sendButtonOffv2_png", 75, 55}, {"quorrinSendBGv2_png", 333, 600}},
         {{"sendButtonOnv2_png", "sendButtonOffv2_png"}},
         {},
         {{"GATE_knob_", "GATE_", 224, sameFrame}},
         {},
         {}},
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

/** WCAG relative luminance of a pixel composited on black (the key bodies are opaque). */
double luminance (juce::Colour c)
{
    auto channel = [] (juce::uint8 v)
    {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    const double a = c.getFloatAlpha ();
    return a * (0.2126 * channel (c.getRed ()) + 0.7152 * channel (c.getGreen ()) +
                0.0722 * channel (c.getBlue ()));
}

double contrastRatio (double a, double b)
{
    return (std::max (a, b) + 0.05) / (std::min (a, b) + 0.05);
}

/** The image as the editor shows it: fitted into shownWidth × shownHeight, proportions kept. */
juce::Image atShownSize (const juce::Image& image, int shownWidth, int shownHeight)
{
    const float scale =
        juce::jmin ((float) shownWidth / image.getWidth (), (float) shownHeight / image.getHeight ());
    return image.rescaled (juce::roundToInt (image.getWidth () * scale),
                           juce::roundToInt (image.getHeight () * scale),
                           juce::Graphics::highResamplingQuality);
}

struct WordReading
{
    double contrast = 0.0; // of the word's strokes against the key face around them
    int inkHeight = 0;     // rows that hold strokes of the word
};

/** Reads the word inside `area`: the face is the median luminance there, the strokes the
    brightest pixels; rows count as ink when some pixel stands out by 3:1 from the face. */
WordReading readWord (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<double> all;
    std::vector<std::vector<double>> rows;
    for (int y = area.getY (); y < area.getBottom (); ++y)
    {
        rows.emplace_back ();
        for (int x = area.getX (); x < area.getRight (); ++x)
        {
            rows.back ().push_back (luminance (image.getPixelAt (x, y)));
            all.push_back (rows.back ().back ());
        }
    }
    WordReading reading;
    if (all.empty ())
        return reading;
    std::sort (all.begin (), all.end ());
    const double face = all[all.size () / 2];
    const double stroke = all[all.size () - 1 - all.size () / 100];
    reading.contrast = contrastRatio (stroke, face);
    int first = -1, last = -1;
    for (int r = 0; r < (int) rows.size (); ++r)
        for (const double l : rows[(size_t) r])
            if (contrastRatio (l, face) >= 3.0)
            {
                first = first < 0 ? r : first;
                last = r;
            }
    reading.inkHeight = first < 0 ? 0 : last - first + 1;
    return reading;
}

/** Height of the handle's line in a handle frame: mean row of the bright pixels in the
    middle column, as a fraction of the image height; -1 when there are none. */
double handleLine (const juce::Image& frame)
{
    const int x = frame.getWidth () / 2;
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < frame.getHeight (); ++y)
        if (luminance (frame.getPixelAt (x, y)) > 0.5)
        {
            sum += y + 0.5;
            ++count;
        }
    return count == 0 ? -1.0 : sum / count / frame.getHeight ();
}

/** Top of the lit part of a level frame in the middle column, as a fraction of the image
    height; -1 when nothing is lit. */
double litTop (const juce::Image& frame)
{
    const int x = frame.getWidth () / 2;
    for (int y = 0; y < frame.getHeight (); ++y)
    {
        const auto c = frame.getPixelAt (x, y);
        if (c.getAlpha () > 200 && c.getSaturation () > 0.4f && c.getBrightness () > 0.5f)
            return (double) y / frame.getHeight ();
    }
    return -1.0;
}

/** Bounds of the pointer: the light grey pixels (the lit ring is coloured, the scale dim). */
juce::Rectangle<int> pointerBounds (const juce::Image& frame)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < frame.getHeight (); ++y)
        for (int x = 0; x < frame.getWidth (); ++x)
        {
            const auto c = frame.getPixelAt (x, y);
            if (c.getAlpha () > 200 && c.getSaturation () < 0.15f && c.getBrightness () > 0.75f)
                bounds =
                    bounds.isEmpty () ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});
        }
    return bounds;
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

// Key words are read at the size the editor shows them, not at the image's own size.
TEST_P (ResourceSetTest, KeyWordsReadAtTheirShownSize)
{
    const auto& bundle = GetParam ();
    for (const auto& key : bundle.keys)
    {
        const auto image = decode (bundle, key.name);
        ASSERT_TRUE (image.isValid ()) << key.name;
        const auto shown = atShownSize (image, key.shownWidth, key.shownHeight);
        const auto area = key.word
                              .transformedBy (juce::AffineTransform::scale ((float) shown.getWidth (),
                                                                            (float) shown.getHeight ()))
                              .toNearestInt ();
        const auto reading = readWord (shown, area);
        EXPECT_GE (reading.contrast, 4.5) << bundle.label << " " << key.name;
        EXPECT_GE (reading.inkHeight, 7) << bundle.label << " " << key.name;
    }
}

// The needle starts at a hub inside the meter: no part of it enters from the bottom edge.
TEST_P (ResourceSetTest, NeedlePivotsOnAHubInsideTheMeter)
{
    const auto& bundle = GetParam ();
    for (const auto& strip : bundle.strips)
    {
        if (juce::String (strip.base) != "vu_")
            continue;
        const auto rest = decode (bundle, frameName (strip, strip.last));
        const auto full = decode (bundle, frameName (strip, strip.first));
        ASSERT_TRUE (rest.isValid () && full.isValid ());

        // Rows where the two needles differ; the lowest must stay clear of the bottom edge,
        // and the two needles must come close to each other there (they meet at the hub).
        int lowest = -1;
        int spreadAtLowest = 0;
        for (int y = 0; y < rest.getHeight (); ++y)
        {
            int left = rest.getWidth (), right = -1;
            for (int x = 0; x < rest.getWidth (); ++x)
            {
                const auto p = rest.getPixelAt (x, y);
                const auto q = full.getPixelAt (x, y);
                if (std::abs (p.getBrightness () - q.getBrightness ()) > 0.3f)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
            }
            if (right >= 0)
            {
                lowest = y;
                spreadAtLowest = right - left;
            }
        }
        ASSERT_GE (lowest, 0) << bundle.label;
        EXPECT_LT (lowest, rest.getHeight () * 0.95) << bundle.label << " needle reaches the bottom edge";
        EXPECT_LT (spreadAtLowest, rest.getWidth () * 0.2) << bundle.label << " needles do not meet at a hub";
    }
}

// Frame by frame, the handle drawn over the level meter sits where the meter shows the
// level the handle stands for, within a pixel at the size the editor shows both.
TEST_P (ResourceSetTest, HandleSitsOnTheLevelTheMeterShows)
{
    const auto& bundle = GetParam ();
    for (const auto& pair : bundle.handles)
    {
        const Strip handleStrip{pair.handleBase, 0, 128, 5, 0, 0, 0};
        const Strip meterStrip{pair.meterBase, 0, 128, 5, 0, 0, 0};
        for (int frame = 0; frame <= 128; ++frame)
        {
            const double at = pair.meterFrameForHandleFrame (frame);
            const int below = (int) std::floor (at + 1e-9);
            const int above = std::min (128, below + 1);
            if (below < 1)
                continue; // nothing lit to compare with
            const double handle = handleLine (decode (bundle, frameName (handleStrip, frame)));
            const double litBelow = litTop (decode (bundle, frameName (meterStrip, below)));
            const double litAbove = litTop (decode (bundle, frameName (meterStrip, above)));
            ASSERT_GE (handle, 0.0) << bundle.label << " " << frameName (handleStrip, frame);
            ASSERT_TRUE (litBelow >= 0.0 && litAbove >= 0.0)
                << bundle.label << " " << frameName (meterStrip, below);
            const double lit = litBelow + (at - below) * (litAbove - litBelow);
            // One pixel, plus the gap between two meter segments that a level may fall into.
            EXPECT_NEAR (handle * pair.shownHeight, lit * pair.shownHeight, 1.5)
                << bundle.label << " " << frameName (handleStrip, frame) << " over "
                << frameName (meterStrip, below);
        }
    }
}

// A knob stretched to a size of another proportion still looks round there: its pointer
// is as long standing upright as lying level.
TEST_P (ResourceSetTest, StretchedKnobsLookRoundWhereShown)
{
    const auto& bundle = GetParam ();
    for (const auto& knob : bundle.knobs)
    {
        const Strip strip{knob.base, 0, 0, 4, 0, 0, 0};
        const auto shown = [&] (int frame)
        {
            return decode (bundle, frameName (strip, frame))
                .rescaled (knob.shownWidth, knob.shownHeight, juce::Graphics::highResamplingQuality);
        };
        const auto upright = pointerBounds (shown (knob.uprightFrame));
        const auto level = pointerBounds (shown (knob.levelFrame));
        ASSERT_FALSE (upright.isEmpty () || level.isEmpty ()) << bundle.label << " " << knob.base;
        EXPECT_NEAR (upright.getHeight (), level.getWidth (), 1) << bundle.label << " " << knob.base;
    }
}

// A gain knob at 0 dB shows its pointer upright and nothing lit from the left stop: the
// only lit pixels of the middle frame are near 12 o'clock.
TEST_P (ResourceSetTest, GainKnobsLightNothingFromTheStopAtTheMiddle)
{
    const auto& bundle = GetParam ();
    for (const auto* base : bundle.gainKnobStrips)
    {
        const auto frame = decode (bundle, frameName ({base, 0, 0, 5, 0, 0, 0}, 64));
        ASSERT_TRUE (frame.isValid ()) << base;
        int lit = 0, litAside = 0;
        for (int y = 0; y < frame.getHeight (); ++y)
            for (int x = 0; x < frame.getWidth (); ++x)
            {
                const auto c = frame.getPixelAt (x, y);
                if (c.getAlpha () < 128 || c.getSaturation () < 0.35f || c.getBrightness () < 0.4f)
                    continue;
                ++lit;
                litAside += std::abs (x - frame.getWidth () / 2) > frame.getWidth () / 6 ? 1 : 0;
            }
        EXPECT_GT (lit, 0) << bundle.label << " " << base << " shows its value";
        EXPECT_EQ (litAside, 0) << bundle.label << " " << base;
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
