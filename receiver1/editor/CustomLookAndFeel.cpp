/*
 * Turns control state into pictures: a slider's position becomes a frame number, that frame is
 * loaded into its FilmStrip and then drawn, while a toggle's state picks one of a few fixed
 * images. The component's name decides which path is taken, so the names the editor sets, the
 * kKnobs table and stripFor have to agree. The frame and area arithmetic sits in static functions
 * that need no Graphics, and the paint methods call them. toggleImageName makes the same choice as
 * drawToggleButton but returns a resource name, so the two must change together.
 */
#include "CustomLookAndFeel.h"

#include <cmath>
#include <exception>

namespace receiver1
{
namespace
{
constexpr juce::uint32 kFlatBox = 0xff1a1a1a;
// Both area functions also use this height as the literal 255.0 when they derive a width, so a
// change here has to be made there too or the images lose their proportions.
constexpr int kThresholdFrameHeight = 255;
constexpr int kThresholdScaleHeight = 186;

/** Steps over the knob's travel and the strip slots they map to (slot k = frame k + 1). */
struct KnobSteps
{
    // Compared with the slider's name exactly, case included.
    const char* name;
    // The step number reached at p = 1; counting step 0, Amount can show 48 different frames.
    int steps;
    int slots;
};
// Each slots value is one less than the frame count the constructor gives that strip (256 against
// 257), because frame 0 is left out.
constexpr KnobSteps kKnobs[] = {{"Amount", 47, 256}, {"Attack", 98, 128}, {"Release", 194, 128}};
} // namespace

// The frame counts bound what the frame functions may return: 257 covers Amount's frames 1 to 256,
// and 129 covers Attack's and Release's 1 to 128 as well as the threshold's 0 to 128.
CustomLookAndFeel::CustomLookAndFeel (EmbeddedResources r)
    : FlatFilmStripLook (r)
    , amountFrames (r, "amount_", 4, 257)
    , attackFrames (r, "attack_", 4, 129)
    , releaseFrames (r, "release_", 4, 129)
    , thresholdFrames (r, "threshold_", 4, 129)
    , thresholdScaleImage (r, "threshold_scale_png")
    , recOnImage (r, "recButtonOn_png")
    , recOffImage (r, "recButtonOff_png")
    , syncOnImage (r, "SyncParamsOn_png")
    , syncOffImage (r, "SyncParamsOff_png")
    , syncActiveImage (r, "SyncButtonACT_png")
    , bypassOnImage (r, "switchButtonOn_png")
    , bypassOffImage (r, "switchButtonOff_png")
{
}

CustomLookAndFeel::~CustomLookAndFeel () = default;

int CustomLookAndFeel::knobFrameFor (const juce::String& name, float p) noexcept
{
    for (const auto& knob : kKnobs)
    {
        if (name != knob.name)
            continue;
        // The cast drops the fraction, so a frame changes only once a whole step is reached:
        // Amount at p = 0.5 gives 23.5, hence step 23.
        const int i = static_cast<int> (p * static_cast<float> (knob.steps));
        // Multiplying before the integer division keeps the full range: Amount's step 23 gives 23
        // * 255 / 47 = 124, shown as frame 125, and step 47 gives slot 255, frame 256. Dividing
        // first would make 255 / 47 = 5 and end at slot 235. The limit keeps a p outside 0 to 1
        // inside the strip.
        const int slot = juce::jlimit (0, knob.slots - 1, i * (knob.slots - 1) / knob.steps);
        return slot + 1;
    }
    return -1;
}

// Unlike the knobs, the threshold does use frame 0: proportion 0 gives frame 0, 0.5 gives 64 and 1
// gives 128.
int CustomLookAndFeel::thresholdFrameFor (double proportion) noexcept
{
    const float scaled = static_cast<float> (proportion) * 128.0f;
    // NaN from a broken range shows the first frame rather than an arbitrary one.
    return std::isfinite (scaled) ? juce::jlimit (0, 128, static_cast<int> (scaled)) : 0;
}

// The width comes from scaling the image to 255 pixels high, although the scale is drawn 186 high
// and 1.33 times as wide. An 80 x 510 image in an area at x = 0, 80 wide, gives sW = 40, left = 17
// (17.5 cut) and width 53. size.y must not be zero; drawLinearSlider checks both images first.
juce::Rectangle<int> CustomLookAndFeel::thresholdScaleArea (int x, int y, int width, juce::Point<int> size)
{
    const int cx = x + width / 2;
    const int sW = static_cast<int> (size.x * (255.0 / size.y));
    const int left = static_cast<int> ((cx - sW / 2) - 2.5);
    return {left, static_cast<int> (y + 33.0), static_cast<int> (sW * 1.33), kThresholdScaleHeight};
}

// Keeps the image's proportions at a height of 255 and centres it across the width: 80 x 510 in an
// area 80 wide at x = 0 gives x = 20 and width 40.
juce::Rectangle<int> CustomLookAndFeel::thresholdFrameArea (int x, int y, int width, juce::Point<int> size)
{
    const int cx = x + width / 2;
    const int fW = static_cast<int> (size.x * (255.0 / size.y));
    return {cx - fW / 2, y, fW, kThresholdFrameHeight};
}

juce::String CustomLookAndFeel::toggleImageName (const juce::ToggleButton& button)
{
    const auto& name = button.getName ();
    const bool on = button.getToggleState ();
    if (name.contains ("Receiver"))
        return on ? "recButtonOn_png" : "recButtonOff_png";
    if (name.contains ("Sync"))
    {
        if (!on)
            return "SyncParamsOff_png";
        // A sync toggle that is on but has no "psyncJoined" property counts as not joined.
        return static_cast<bool> (button.getProperties ().getWithDefault ("psyncJoined", false))
                   ? "SyncParamsOn_png"
                   : "SyncButtonACT_png";
    }
    return on ? "switchButtonOn_png" : "switchButtonOff_png";
}

// drawRotarySlider calls this only after knobFrameFor has accepted the name, so a knob never
// reaches the threshold fallback.
FilmStrip& CustomLookAndFeel::stripFor (const juce::String& name)
{
    if (name == "Amount")
        return amountFrames;
    if (name == "Attack")
        return attackFrames;
    if (name == "Release")
        return releaseFrames;
    return thresholdFrames;
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto& name = button.getName ();
    const bool on = button.getToggleState ();
    // "Receiver" is tested before "Sync", so a name containing both draws as a receiver button.
    if (name.contains ("Receiver"))
    {
        drawFitted (g, button, on ? recOnImage.get () : recOffImage.get ());
        return;
    }
    if (name.contains ("Sync"))
    {
        const bool joined = button.getProperties ().getWithDefault ("psyncJoined", false);
        drawFitted (g, button,
                    !on      ? syncOffImage.get ()
                    : joined ? syncOnImage.get ()
                             : syncActiveImage.get ());
        return;
    }

    // The bypass switch: the image above, its text in the bottom 20 pixels.
    const int w = button.getWidth ();
    const int h = button.getHeight ();
    const auto& image = on ? bypassOnImage.get () : bypassOffImage.get ();
    // At a height of 20 or less no room is left for the image, and the text takes the whole
    // button.
    const int imageHeight = juce::jmax (0, h - 20);
    if (image.isValid () && imageHeight > 0 && !g.getClipBounds ().isEmpty ())
    {
        // The smaller ratio fits the image both ways without distortion: 100 x 100 in a 50 x 46
        // button has 50 x 26 to fill, so s = 0.26 and it lands 26 x 26 at x = 12. The validity
        // test above keeps the divisors from being zero.
        const float s =
            juce::jmin (static_cast<float> (w) / static_cast<float> (image.getWidth ()),
                        static_cast<float> (imageHeight) / static_cast<float> (image.getHeight ()));
        const float iw = static_cast<float> (image.getWidth ()) * s;
        const float ih = static_cast<float> (image.getHeight ()) * s;
        g.drawImage (image, {(static_cast<float> (w) - iw) / 2.0f,
                             (static_cast<float> (imageHeight) - ih) / 2.0f, iw, ih});
    }
    const int textHeight = juce::jmin (h, 20);
    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (montserrat (12.0f));
    g.drawText (button.getButtonText (), 0, h - textHeight, w, textHeight, juce::Justification::centred,
                false);
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                           bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    if (isSeparator)
        return;
    FlatFilmStripLook::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                          text, shortcutKeyText, icon, textColour);
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox&)
{
    g.fillAll (juce::Colour (kFlatBox));
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float minPos, float maxPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    if (slider.getName () != "Threshold")
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, pos, minPos, maxPos, style, slider);
        return;
    }
    try
    {
        // Through the slider's own mapping, so the frame follows its skew.
        const int frame = thresholdFrameFor (slider.valueToProportionOfLength (slider.getValue ()));
        thresholdFrames.ensureFrameLoaded (frame);
        const auto& image = thresholdFrames.getFrame (frame);
        const auto& scale = thresholdScaleImage.get ();
        // Scale and frame appear together or not at all; one missing image leaves the slider
        // blank.
        if (!image.isValid () || !scale.isValid () || g.getClipBounds ().isEmpty ())
            return;
        // The scale goes first, so the frame lies over it where they overlap.
        g.drawImage (scale,
                     thresholdScaleArea (x, y, width, {scale.getWidth (), scale.getHeight ()}).toFloat ());
        g.drawImage (image,
                     thresholdFrameArea (x, y, width, {image.getWidth (), image.getHeight ()}).toFloat ());
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float, float, juce::Slider& slider)
{
    try
    {
        const int frame = knobFrameFor (slider.getName (), pos);
        if (frame < 0)
            return; // no strip of that name: nothing at all
        auto& strip = stripFor (slider.getName ());
        strip.ensureFrameLoaded (frame);
        const auto& image = strip.getFrame (frame);
        if (image.isValid () && !g.getClipBounds ().isEmpty ())
            g.drawImage (image, juce::Rectangle<int> (x, y, width, height).toFloat ());
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}
} // namespace receiver1
