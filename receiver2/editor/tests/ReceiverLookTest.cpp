/*
 * Checks how the look and feel turns a control's name, state and position into an image, a layout
 * or painted pixels. The frame functions are tested on bare positions first, then through real
 * draw calls, whose image requests land in the list behind RecordedArtwork::lookups (). That list
 * outlives each look, so a test reads its newest entry or compares its size before and after a
 * call. The combo box colours are read back from pixels drawn into an image, and the slider layout
 * from the returned rectangles.
 */
#include "CustomLookAndFeel.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using editor_test::RecordedArtwork;
using receiver2::CustomLookAndFeel;

TEST (ReceiverLook, PicksKnobAndStripFramesFromThePosition)
{
    struct Row
    {
        // Position along the travel; the last two rows lie outside 0..1 and must give the end
        // frames.
        double p;
        // The rows fit knob = p * 128 rounded, strip = p * 128 cut down, and stepped = one of four
        // frames chosen by p * 3 rounded. So 0.2 (25.6) gives knob 26 but strip 25, and 0.999
        // (127.87) gives 128 and 127. For the stepped knob 0.16 (0.48) still shows frame 19, while
        // 1/6 (0.5) already shows 43.
        int knob, stepped, strip;
    };
    const Row rows[] = {{0.0, 0, 19, 0},         {0.2, 26, 43, 25},      {0.3, 38, 43, 38},
                        {0.5, 64, 85, 64},       {0.16, 20, 19, 20},     {1.0 / 6.0, 21, 43, 21},
                        {2.0 / 3.0, 85, 85, 85}, {0.999, 128, 107, 127}, {1.0, 128, 107, 128},
                        {1.5, 128, 107, 128},    {-0.5, 0, 19, 0}};
    for (const auto& row : rows)
    {
        EXPECT_EQ (FlatFilmStripLook::knobFrame (row.p), row.knob) << row.p;
        EXPECT_EQ (FlatFilmStripLook::steppedKnobFrame (row.p), row.stepped) << row.p;
        EXPECT_EQ (FlatFilmStripLook::stripFrame (row.p), row.strip) << row.p;
    }
}

TEST (ReceiverLook, DrawsEachControlFromTheImageItsNameAndStateChoose)
{
    // Starts from an empty list, so the entries read below come from this look and its draws.
    RecordedArtwork::lookups ().clear ();
    CustomLookAndFeel look (RecordedArtwork::resources ());
    juce::Image canvas (juce::Image::ARGB, 300, 300, true);
    juce::Graphics g (canvas);

    struct KnobRow
    {
        const char* name;
        double value; // the slider runs 0..1, so value = position
        const char* image;
    };
    // The name picks the image set and the value picks the frame, written with five digits.
    // BigKnob takes the medium set and the others the small one; SmallKnob at 0.3 shows frame 38,
    // as knobFrame gives, where the stepped choice would be 43.
    const KnobRow knobs[] = {{"BigKnob", 0.5, "mediumKnob_00064_png"},
                             {"SmallKnob", 0.3, "smallKnob_00038_png"},
                             {"CarveKnob", 1.0, "smallKnob_00128_png"},
                             {"ReceiveKnob", 2.0 / 3.0, "smallKnob_00085_png"}};
    for (const auto& row : knobs)
    {
        juce::Slider knob (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
        knob.setName (row.name);
        knob.setRange (0.0, 1.0);
        knob.setValue (row.value);
        knob.setBounds (0, 0, 52, 72);
        look.drawRotarySlider (g, 0, 0, 52, 72,
                               static_cast<float> (knob.valueToProportionOfLength (row.value)), 0.0f, 1.0f,
                               knob);
        // The newest request must be the knob's own frame, so drawRotarySlider has to ask for that
        // image last.
        EXPECT_EQ (RecordedArtwork::lookups ().back (), row.image) << row.name;
    }

    juce::ToggleButton sync;
    sync.setName ("SyncButton");
    EXPECT_EQ (look.toggleImageName (sync), "ButtonOFF_png");
    sync.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (look.toggleImageName (sync), "SyncButtonACT_png");
    // The property only matters while the button is on: it turns the ACT image into the ON image,
    // and once the button is off the OFF image wins whatever the property says.
    sync.getProperties ().set ("psyncJoined", true);
    EXPECT_EQ (look.toggleImageName (sync), "SyncButtonON_png");
    sync.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (look.toggleImageName (sync), "ButtonOFF_png") << "switched off while still joined";

    juce::ToggleButton meterSwitch;
    meterSwitch.setName ("MeterSwitch");
    meterSwitch.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (look.toggleImageName (meterSwitch), "SwitchONTWO_png");
    meterSwitch.setBounds (0, 0, 29, 16);
    look.drawToggleButton (g, meterSwitch, false, false);
    EXPECT_EQ (RecordedArtwork::lookups ().back (), "SwitchONTWO_png");

    // Frames run from 0 to 128, so 129 and -1 lie just past either end and must be dropped before
    // any image is requested; the unchanged list size shows that.
    const auto before = RecordedArtwork::lookups ().size ();
    look.ensureSmallKnobFrameLoaded (129);
    look.ensureSmallKnobFrameLoaded (-1);
    EXPECT_EQ (RecordedArtwork::lookups ().size (), before);
}

TEST (ReceiverLook, LaysTheThresholdStripOutAboveItsTextBox)
{
    CustomLookAndFeel look (RecordedArtwork::resources ());
    juce::Slider threshold (juce::Slider::LinearVertical, juce::Slider::TextBoxBelow);
    threshold.setName ("Threshold");
    threshold.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 52, 16);
    // The text box takes 16 of the 216 pixels of height and leaves 200 for the strip. Being 52
    // wide under a 36 pixel slider, it is centred at (36 - 52) / 2 = -8 and so sticks out 8 pixels
    // on both sides.
    threshold.setSize (36, 216);
    const auto layout = look.getSliderLayout (threshold);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 36, 200));
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (-8, 200, 52, 16));
}

TEST (ReceiverLook, DrawsFlatComboBoxesWithAnArrowZoneUnlessCompact)
{
    CustomLookAndFeel look (RecordedArtwork::resources ());
    // The arrow zone grows with the box: 20 pixels at a width of 100, 28 at 200.
    for (const auto& [width, zone] : {std::pair{100, 20}, std::pair{200, 28}})
    {
        juce::ComboBox box;
        box.setSize (width, 24);
        juce::Image image (juce::Image::ARGB, width, 24, true);
        juce::Graphics g (image);
        look.drawComboBox (g, width, 24, false, 0, 0, 0, 0, box);
        // Two neighbouring pixels pin the zone's left edge: at width 100, x = 80 is the first in
        // the arrow colour and x = 79 still has the background.
        EXPECT_EQ (image.getPixelAt (width - zone, 2), juce::Colour (FlatFilmStripLook::kArrowZone)) << width;
        EXPECT_EQ (image.getPixelAt (width - zone - 1, 2), juce::Colour (FlatFilmStripLook::kPopupBackground))
            << width;
    }

    juce::ComboBox compact;
    compact.getProperties ().set ("qwCompactCombo", true);
    compact.setSize (64, 18);
    juce::Image image (juce::Image::ARGB, 64, 18, true);
    juce::Graphics g (image);
    look.drawComboBox (g, 64, 18, false, 0, 0, 0, 0, compact);
    EXPECT_EQ (image.getPixelAt (60, 9), juce::Colour (FlatFilmStripLook::kPopupBackground))
        << "no arrow zone";

    juce::Label label;
    // With no arrow to leave room for, the label fills the whole compact box and centres its text.
    look.positionComboBoxText (compact, label);
    EXPECT_EQ (label.getBounds (), compact.getLocalBounds ());
    EXPECT_EQ (label.getJustificationType (), juce::Justification::centred);
    EXPECT_EQ (label.getFont (), look.montserrat (12.0f));
}

TEST (ReceiverLook, BuildsItsFontFromTheEmbeddedTypeface)
{
    CustomLookAndFeel look (RecordedArtwork::resources ());
    // Constructing the look is enough to request the typeface. This holds in every build, while
    // the checks of the face itself need the artwork compiled in.
    EXPECT_TRUE (RecordedArtwork::asked ("MontserratRegular_ttf"));
#if QUORRIN_RECEIVER2_HAS_ARTWORK
    // Asking for the family by name finds nothing here; the font must be the loaded face.
    EXPECT_EQ (look.montserrat (12.0f).getTypefaceName (), "Montserrat");
    EXPECT_EQ (look.montserrat (12.0f).getHeight (), 12.0f);
#endif
}
