/*
 * Tests the look without an editor, by drawing on small canvases and asking it for layouts.
 * Toggles are drawn with two images of plain colour made here, so one pixel tells which image was
 * used. The gate is checked in three ways: its frame numbers against the input meter's, the name
 * of the image last looked up when it is drawn, and the rectangles of its track and text box. The
 * toggle lookup shares the flag onImageMissing with the tests, so a test that sets it has to clear
 * it again.
 */
#include "CustomLookAndFeel.h"
#include "FakeArtwork.h"
#include "InputMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using send1::CustomLookAndFeel;

namespace
{
// Read at each lookup, so it takes effect without rebuilding the static images below.
bool onImageMissing = false;

/** The two toggle images in colours of their own, so a drawing shows which one was chosen. */
const char* colouredToggleImages (const char* name, int& size)
{
    // Encoded once and kept until the program ends, so the pointers returned below stay valid for
    // whoever holds them.
    static const std::map<juce::String, juce::MemoryBlock> images = []
    {
        std::map<juce::String, juce::MemoryBlock> pngs;
        const std::pair<const char*, juce::Colour> colours[] = {
            {"sendButtonOnv2_png", juce::Colours::red}, {"sendButtonOffv2_png", juce::Colours::green}};
        for (auto [resource, colour] : colours)
        {
            juce::Image image (juce::Image::ARGB, 75, 55, true);
            image.clear (image.getBounds (), colour);
            juce::MemoryOutputStream out;
            juce::PNGImageFormat ().writeImageToStream (image, out);
            pngs[resource] = out.getMemoryBlock ();
        }
        return pngs;
    }();
    const auto found = images.find (name);
    // An unknown name and a withheld image get the same answer: a null pointer and size 0.
    if (found == images.end () || (onImageMissing && juce::String (name) == "sendButtonOnv2_png"))
    {
        size = 0;
        return nullptr;
    }
    size = static_cast<int> (found->second.getSize ());
    return static_cast<const char*> (found->second.getData ());
}

juce::Colour drawToggle (CustomLookAndFeel& look, const juce::String& name, bool on, bool highlighted,
                         bool down)
{
    juce::ToggleButton button;
    button.setName (name);
    button.setSize (57, 32);
    button.setToggleState (on, juce::dontSendNotification);
    juce::Image canvas (juce::Image::ARGB, 57, 32, true);
    {
        // The Graphics ends with this block, so the drawing is complete before pixels are read.
        juce::Graphics g (canvas);
        look.drawToggleButton (g, button, highlighted, down);
    }
    // 75 x 55 fitted into 57 x 32: about 43.6 x 32, centred, so the middle is covered and
    // the left edge is not.
    EXPECT_EQ (canvas.getPixelAt (2, 16).getAlpha (), 0) << name;
    // The fitted image spans about x 6.7 to 50.3, so x 28 is well inside it. If nothing was drawn,
    // the pixel is still transparent.
    return canvas.getPixelAt (28, 16);
}
} // namespace

TEST (SendFirstLook, EveryToggleShowsTheImageOfItsStateWhateverItsNameOrHighlight)
{
    CustomLookAndFeel look{EmbeddedResources (colouredToggleImages)};
    for (const char* name : {"Send0", "Send3", "anything"})
        for (bool highlighted : {false, true})
        {
            // Off toggles get the opposite "down" flag from on toggles, so both equal and
            // differing flag pairs are tried.
            EXPECT_EQ (drawToggle (look, name, true, highlighted, highlighted), juce::Colours::red) << name;
            EXPECT_EQ (drawToggle (look, name, false, highlighted, !highlighted), juce::Colours::green)
                << name;
        }
}

TEST (SendFirstLook, WithoutTheOnImageTogglesThatAreOffStillShow)
{
    onImageMissing = true;
    CustomLookAndFeel look{EmbeddedResources (colouredToggleImages)};
    // Drawing an off toggle tries the missing "on" image as well; that failure must not keep the
    // green one from showing.
    EXPECT_EQ (drawToggle (look, "Send1", false, false, false), juce::Colours::green);
    // Alpha 0 means that nothing was drawn: the "off" image does not stand in for the missing one.
    EXPECT_EQ (drawToggle (look, "Send1", true, false, false).getAlpha (), 0);
    EXPECT_TRUE (look.isToggleImageLoaded (false));
    EXPECT_FALSE (look.isToggleImageLoaded (true));
    // A failed EXPECT does not leave the test, so the flag is cleared for later tests in that case
    // too.
    onImageMissing = false;
}

TEST (SendFirstLook, GateHandleSitsOnTheFrameTheMeterShowsForTheSameLevel)
{
    // The 60 dB are spread over frames 0 to 128: -30 dB is halfway, 64, and -6 dB gives 54 / 60 *
    // 128 = 115.2, so 115. Values beyond either end stay on the end frame.
    const std::pair<double, int> rows[] = {{-60.0, 0},  {-30.0, 64}, {0.0, 128},
                                           {-6.0, 115}, {-61.0, 0},  {3.0, 128}};
    for (auto [db, frame] : rows)
        EXPECT_EQ (CustomLookAndFeel::gateFrameFor (db), frame) << db;

    // Every gate setting (1 dB steps) and the level the meter shows for it: one frame.
    for (int db = -60; db <= 0; ++db)
    {
        EXPECT_EQ (CustomLookAndFeel::gateFrameFor (db), InputMeter::frameForDb (db)) << db;
        const float level = std::pow (10.0f, (float) db / 20.0f);
        // Going from decibels to a float level and back can cross a rounding edge, so one frame of
        // difference is allowed here, while the direct comparison above is exact.
        EXPECT_NEAR (CustomLookAndFeel::gateFrameFor (db), InputMeter::frameForLevel (level), 1) << db;
    }

    // Drawn: the slider's value picks the frame, not its skewed position.
    ui_test::FakeArtwork::reset ();
    CustomLookAndFeel look{ui_test::FakeArtwork::resources ()};
    juce::Slider gate (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    gate.setName ("Gate");
    // With skew 1.2 the slider's position for -30 dB is 0.5 to the power 1.2, about 0.435, which
    // would give frame 56. Only the value itself gives 64.
    gate.setNormalisableRange (juce::NormalisableRange<double> (-60.0, 0.0, 1.0, 1.2));
    gate.setValue (-30.0, juce::dontSendNotification);
    juce::Image canvas (juce::Image::ARGB, 40, 224, true);
    juce::Graphics g (canvas);
    // The three slider positions are passed as 0, so they cannot lead to the expected frame
    // either.
    look.drawLinearSlider (g, 0, 0, 40, 224, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, gate);
    // Must stop the test when it fails, since back on an empty list is undefined.
    ASSERT_FALSE (ui_test::FakeArtwork::lookups ().empty ());
    EXPECT_EQ (ui_test::FakeArtwork::lookups ().back (), "GATE_knob_00064_png");
}

TEST (SendFirstLook, GateLayoutHasAFortyPixelTrackOverItsTextBox)
{
    CustomLookAndFeel look{ui_test::FakeArtwork::resources ()};
    juce::Slider gate (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    gate.setName ("Gate");
    gate.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 70, 16);

    gate.setSize (80, 240);
    auto layout = look.getSliderLayout (gate);
    // The track is centred, (80 - 40) / 2 = 20, and its height is what the box leaves, 240 - 16 =
    // 224. The box is centred too, (80 - 70) / 2 = 5.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (20, 0, 40, 224));
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (5, 224, 70, 16));

    gate.setSize (100, 240);
    // A wider slider moves the track, (100 - 40) / 2 = 30, but does not widen it.
    EXPECT_EQ (look.getSliderLayout (gate).sliderBounds, juce::Rectangle<int> (30, 0, 40, 224));

    // Other sliders keep the base layout.
    gate.setName ("Other");
    // Only the name has changed since the check above, so the name alone decides the layout.
    EXPECT_NE (look.getSliderLayout (gate).sliderBounds.getWidth (), 40);
}
