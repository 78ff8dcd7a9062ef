/*
 * Checks the drawing code from outside, by the artwork it asks for and the pixels it leaves. The
 * knob and gate tests draw on a small canvas and compare the last name FakeArtwork recorded with
 * the expected frame. That record is shared by the whole process, so they reset it before each
 * draw. The toggle test brings its own images in four plain colours and reads pixels back, and the
 * layout test needs no artwork.
 */
#include "CustomLookAndFeel.h"
#include "FakeArtwork.h"

#include <gtest/gtest.h>

#include <map>

using send2::CustomLookAndFeel;

namespace
{
/** Each toggle image in a colour of its own, so a drawing shows which one was chosen. */
const char* colouredToggleImages (const char* name, int& size)
{
    // Built on the first call and kept for the life of the process, because callers receive a bare
    // pointer into these blocks.
    static const std::map<juce::String, juce::MemoryBlock> images = []
    {
        std::map<juce::String, juce::MemoryBlock> pngs;
        const std::pair<const char*, juce::Colour> colours[] = {{"ButtonON_png", juce::Colours::red},
                                                                {"ButtonOFF_png", juce::Colours::green},
                                                                {"SwitchONTWO_png", juce::Colours::blue},
                                                                {"SwitchOFF_png", juce::Colours::yellow}};
        for (auto [resource, colour] : colours)
        {
            // Twice as wide as the 46 pixel toggle, so fitting has to halve the image and leave
            // bands above and below.
            juce::Image image (juce::Image::ARGB, 92, 60, true);
            image.clear (image.getBounds (), colour);
            juce::MemoryOutputStream out;
            juce::PNGImageFormat ().writeImageToStream (image, out);
            pngs[resource] = out.getMemoryBlock ();
        }
        return pngs;
    }();
    // An unknown name gives a null pointer and size 0.
    const auto found = images.find (name);
    size = found == images.end () ? 0 : static_cast<int> (found->second.getSize ());
    return found == images.end () ? nullptr : static_cast<const char*> (found->second.getData ());
}

juce::String lastLookup ()
{
    // Calling back() on an empty list is undefined, so no lookup at all becomes an empty string,
    // which matches no expected frame.
    const auto& names = ui_test::FakeArtwork::lookups ();
    return names.empty () ? juce::String () : juce::String (names.back ());
}
} // namespace

TEST (SendLook, KnobsDrawTheFrameOfTheirPosition)
{
    CustomLookAndFeel look{ui_test::FakeArtwork::resources ()};
    // Frames run from 0 to 128: 0.5 x 128 = 64, and 0.3 x 128 = 38.4 gives 38. The four steps of
    // SendKnob are three intervals: 0.16 x 3 = 0.48 still rounds to the first, 0.17 x 3 = 0.51 to
    // the second.
    struct Row
    {
        const char* name;
        float position;
        const char* frame;
    };
    // The bus knob shows four steps on the small knob's strip.
    const Row rows[] = {
        {"SendKnob", 0.16f, "smallKnob_00019_png"}, {"SendKnob", 0.17f, "smallKnob_00043_png"},
        {"SendKnob", 0.5f, "smallKnob_00085_png"},  {"SendKnob", 1.0f, "smallKnob_00107_png"},
        {"BigKnob", 0.5f, "mediumKnob_00064_png"},  {"BigKnob", 0.0039f, "mediumKnob_00000_png"},
        {"BigKnob", 1.0f, "mediumKnob_00128_png"},  {"SmallKnob", 0.3f, "smallKnob_00038_png"}};
    juce::Image canvas (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (canvas);
    for (const auto& row : rows)
    {
        ui_test::FakeArtwork::reset ();
        juce::Slider knob;
        knob.setName (row.name);
        look.drawRotarySlider (g, 0, 0, 52, 52, row.position, 0.0f, 1.0f, knob);
        EXPECT_EQ (lastLookup (), row.frame) << row.name << " at " << row.position;
    }
}

TEST (SendLook, GateDrawsTheFrameOfItsValueInDecibels)
{
    CustomLookAndFeel look{ui_test::FakeArtwork::resources ()};
    // The gate moves on a skewed range; its frame follows the value, not the position.
    juce::Slider gate (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    gate.setName ("Gate");
    gate.setNormalisableRange (juce::NormalisableRange<double> (-60.0, 0.0, 0.1, 1.2));
    juce::Image canvas (juce::Image::ARGB, 60, 220, true);
    juce::Graphics g (canvas);
    // The frame is the share of the 60 dB range, cut down to a whole number: -30 gives 64, and
    // -0.1 gives 127.79, so 127. The skewed position of -30 is about 0.435 and would give frame
    // 55.
    const std::pair<double, const char*> rows[] = {{-60.0, "GATE_knob_00000_png"},
                                                   {-30.0, "GATE_knob_00064_png"},
                                                   {-0.1, "GATE_knob_00127_png"},
                                                   {0.0, "GATE_knob_00128_png"}};
    for (auto [db, frame] : rows)
    {
        ui_test::FakeArtwork::reset ();
        gate.setValue (db, juce::dontSendNotification);
        // The slider positions are passed as zero, so the frame can only come from the value held
        // by the slider.
        look.drawLinearSlider (g, 0, 0, 36, 200, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, gate);
        EXPECT_EQ (lastLookup (), frame) << db;
    }
}

TEST (SendLook, GateSliderLayoutCentresA36PixelTrackAboveItsTextBox)
{
    CustomLookAndFeel look{EmbeddedResources{}};
    struct Row
    {
        const char* name;
        int width, height, boxWidth, boxHeight;
        juce::Rectangle<int> track, box;
    };
    // In the first row (80 - 36) / 2 = 22 and 240 - 16 = 224. In the second the box is taller than
    // the slider: the track stops at height 0 and the box overhangs by 3 pixels at both ends.
    const Row rows[] = {{"Gate", 80, 240, 70, 16, {22, 0, 36, 224}, {5, 224, 70, 16}},
                        {"Gate", 80, 10, 70, 16, {22, 0, 36, 0}, {5, -3, 70, 16}},
                        {"Gate", 52, 216, 52, 16, {8, 0, 36, 200}, {0, 200, 52, 16}}};
    for (const auto& row : rows)
    {
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
        slider.setName (row.name);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, row.boxWidth, row.boxHeight);
        slider.setSize (row.width, row.height);
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, row.track) << row.height;
        EXPECT_EQ (layout.textBoxBounds, row.box) << row.height;
    }

    // Any other slider keeps the base layout.
    juce::Slider other (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    // Same size as the first row but without the name, so the name makes the difference.
    other.setSize (80, 240);
    EXPECT_NE (look.getSliderLayout (other).sliderBounds.getWidth (), 36);
}

TEST (SendLook, TogglesDrawTheImageOfTheirNameAndState)
{
    CustomLookAndFeel look{EmbeddedResources (&colouredToggleImages)};
    struct Row
    {
        const char* name;
        bool on;
        juce::Colour shown;
    };
    // DirectionSwitch shows the pair the other way round. "Switch" counts anywhere in a name but
    // only with its capital: "compswitch" gets the button image.
    const Row rows[] = {
        {"DirectionSwitch", true, juce::Colours::yellow}, {"DirectionSwitch", false, juce::Colours::blue},
        {"CompLimitSwitch", true, juce::Colours::blue},   {"CompLimitSwitch", false, juce::Colours::yellow},
        {"MySwitchy", true, juce::Colours::blue},         {"compswitch", true, juce::Colours::red},
        {"CompButton", true, juce::Colours::red},         {"EqButton", false, juce::Colours::green}};
    for (const auto& row : rows)
    {
        juce::ToggleButton toggle;
        toggle.setName (row.name);
        toggle.setToggleState (row.on, juce::dontSendNotification);
        toggle.setSize (46, 60);

        juce::Image canvas (juce::Image::ARGB, 46, 60, true);
        {
            // The Graphics ends with this scope, so its drawing is finished before pixels are
            // read.
            juce::Graphics g (canvas);
            // Highlighted and down are both true, yet the plain image colour is expected: neither
            // may tint it.
            look.drawToggleButton (g, toggle, true, true);
        }
        EXPECT_EQ (canvas.getPixelAt (23, 30), row.shown) << row.name << " " << row.on;
        // Fitted and centred: a 92 x 60 image in 46 x 60 is drawn 46 x 30 at (0, 15).
        EXPECT_EQ (canvas.getPixelAt (23, 13).getAlpha (), 0) << row.name;
        EXPECT_EQ (canvas.getPixelAt (23, 46).getAlpha (), 0) << row.name;
    }
}
