/*
 * Tests the two meters' scales, their frame loading and their drawing, and a label that acts as a
 * button. The scale tests call the static frame functions alone; the other meter tests use
 * FakeArtwork, whose lookup list shows what was loaded and when. That list is shared, so the tests
 * that use it call reset before they build a meter. Components are painted into images, without a
 * window.
 */
#include "ClickableLabel.h"
#include "FakeArtwork.h"
#include "InputMeter.h"
#include "VUMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ui_test::FakeArtwork;

namespace
{
struct DbToFrame
{
    float db;
    int frame;
};

// The image starts transparent, so a pixel that the component leaves alone keeps alpha 0.
juce::Image paintToImage (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth (), c.getHeight (), true);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (VUMeter, MapsReductionToTheScaleFrames)
{
    // Readings between two scale points check the interpolation and its rounding: 21 dB lies
    // half-way from frame 5 to frame 0, and 2.5 rounds to 3.
    const DbToFrame rows[] = {{0.0f, 85},  {2.5f, 61},  {8.5f, 28},  {40.0f, 0},  {-6.0f, 38}, {6.0f, 38},
                              {22.0f, 0},  {100.0f, 0}, {1.0f, 74},  {10.0f, 22}, {21.0f, 3},  {0.5f, 80},
                              {-0.0f, 85}, {12.0f, 16}, {13.5f, 15}, {19.0f, 8}};
    for (const auto& row : rows)
        EXPECT_EQ (VUMeter::frameForDb (row.db), row.frame) << row.db << " dB";

    EXPECT_EQ (VUMeter::frameForDb (std::numeric_limits<float>::quiet_NaN ()), 85);
    EXPECT_EQ (VUMeter::frameForDb (std::numeric_limits<float>::infinity ()), 0);
}

TEST (SidechainMeter, MapsLevelToFrames)
{
    // -0.1 dB gives 127.8 and must show 127, since the fraction is dropped.
    const DbToFrame rows[] = {{-60.0f, 0}, {-30.0f, 64}, {0.0f, 128}, {-0.1f, 127}, {-90.0f, 0}, {6.0f, 128}};
    for (const auto& row : rows)
        EXPECT_EQ (SidechainMeter::frameForDb (row.db), row.frame) << row.db << " dB";

    // Here the db field holds a linear level: 0.5 is about -6.02 dB, or 53.98 / 60 * 128 = 115.2,
    // so frame 115.
    const DbToFrame levels[] = {{0.0f, 0}, {-1.0f, 0}, {1.0f, 128}, {2.0f, 128}, {0.5f, 115}};
    for (const auto& row : levels)
        EXPECT_EQ (SidechainMeter::frameForLevel (row.db), row.frame) << "level " << row.db;
    EXPECT_EQ (SidechainMeter::frameForLevel (std::numeric_limits<float>::quiet_NaN ()), 0);
    EXPECT_EQ (SidechainMeter::frameForLevel (std::numeric_limits<float>::infinity ()), 128);
}

TEST (Meters, StartAtRestAndRepaintOnlyOnAChangedFrame)
{
    FakeArtwork::reset ();
    VUMeter vu (FakeArtwork::resources ());
    InputMeter level (FakeArtwork::resources ());
    EXPECT_EQ (vu.getCurrentFrame (), 85);
    EXPECT_EQ (level.getCurrentFrame (), 0);
    EXPECT_TRUE (vu.isOpaque ());
    EXPECT_FALSE (level.isOpaque ());

    // A steady value shown at 60 ticks a second changes the frame once.
    int vuChanges = 0;
    int levelChanges = 0;
    for (int tick = 0; tick < 60; ++tick)
    {
        vuChanges += vu.setValue (-6.0f) ? 1 : 0;
        levelChanges += level.setLevel (0.5f) ? 1 : 0;
    }
    EXPECT_EQ (vuChanges, 1);
    EXPECT_EQ (levelChanges, 1);
    EXPECT_EQ (vu.getCurrentFrame (), 38);

    // The same frame from another value is no change either.
    EXPECT_FALSE (vu.setValue (6.0f));
    // A return to rest counts as a change again, from frame 38 to 85.
    EXPECT_TRUE (vu.setValue (0.0f));
}

TEST (Meters, DecodeOnlyTheFramesTheyShow)
{
    FakeArtwork::reset ();
    VUMeter vu (FakeArtwork::resources ());
    SidechainMeter level (FakeArtwork::resources ());
    vu.setSize (201, 135);
    level.setSize (36, 200);
    EXPECT_TRUE (FakeArtwork::lookups ().empty ()) << "construction decodes nothing";

    paintToImage (vu);
    paintToImage (level);
    EXPECT_EQ (vu.getFrames ().loadedFrameCount (), 1);
    EXPECT_EQ (level.getFrames ().loadedFrameCount (), 1);
    ASSERT_EQ (FakeArtwork::lookups ().size (), 2u);
    // The number is padded to the digit count each meter passes to its base: four for this strip,
    // five for the other.
    EXPECT_EQ (FakeArtwork::lookups ()[0], "vu_0085_png");
    EXPECT_EQ (FakeArtwork::lookups ()[1], "GATE_00000_png");

    // A loaded frame is kept, not decoded again.
    paintToImage (vu);
    EXPECT_EQ (FakeArtwork::lookups ().size (), 2u);

    // No paint follows here: setting a value that changes the frame is enough to load it.
    vu.setValue (3.0f);
    level.setLevel (1.0f);
    EXPECT_EQ (FakeArtwork::lookups ().back (), "GATE_00128_png");
    EXPECT_EQ (vu.getFrames ().loadedFrameCount (), 2);

    // Out-of-range numbers load nothing.
    const auto before = FakeArtwork::lookups ().size ();
    // 86 and 129 are the frame counts, so they are the first numbers past the end.
    vu.ensureFrameLoaded (86);
    vu.ensureFrameLoaded (-1);
    level.ensureFrameLoaded (129);
    level.ensureFrameLoaded (-1);
    EXPECT_EQ (FakeArtwork::lookups ().size (), before);
}

TEST (Meters, DrawTheirFrameOrJustTheBackgroundWhenItIsMissing)
{
    FakeArtwork::reset ();
    VUMeter vu (FakeArtwork::resources ());
    vu.setSize (40, 30);
    EXPECT_EQ (paintToImage (vu).getPixelAt (20, 15), juce::Colours::orange);

    // 30 dB is capped to frame 0, which is not loaded yet, so its lookup really meets the missing
    // name.
    FakeArtwork::missing ().push_back ("vu_0000_png");
    vu.setValue (30.0f);
    EXPECT_EQ (paintToImage (vu).getPixelAt (20, 15), juce::Colour (VUMeter::kBackground));

    SidechainMeter level (EmbeddedResources{});
    level.setSize (36, 200);
    level.setLevel (1.0f);
    EXPECT_EQ (paintToImage (level).getPixelAt (18, 100).getAlpha (), 0) << "nothing drawn, background shows";
}

TEST (ClickableLabel, RunsItsCallbackOnReleaseAndNeverEditsText)
{
    ClickableLabel label;
    label.setText ("Manual", juce::dontSendNotification);
    // Asks for editing on a single click, which the label must still not do.
    label.setEditable (true);
    label.setBounds (0, 0, 80, 20);

    auto source = juce::Desktop::getInstance ().getMainMouseSource ();
    // Pressed at (10, 10) but released at (200, 200), outside the 80 by 20 label.
    const juce::MouseEvent release (source, {200.0f, 200.0f}, {}, juce::MouseInputSource::defaultPressure,
                                    0.0f, 0.0f, 0.0f, 0.0f, &label, &label, juce::Time::getCurrentTime (),
                                    {10.0f, 10.0f}, juce::Time::getCurrentTime (), 1, false);

    label.mouseUp (release); // no callback: ignored
    EXPECT_FALSE (label.isBeingEdited ());

    int clicks = 0;
    label.onClick = [&clicks] { ++clicks; };
    label.mouseUp (release); // released far outside the label still counts
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (label.isBeingEdited ());
}
