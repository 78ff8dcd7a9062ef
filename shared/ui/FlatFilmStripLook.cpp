/*
 * Draws the shared controls by turning a value into a frame number and painting that frame from a
 * film strip, or by painting flat shapes in fixed colours. The frame functions are pure arithmetic
 * and keep their results within the strips, while the drawing helpers load a frame before reading
 * it, because reading alone never decodes. Menu rows are measured and drawn with the same font
 * choice, so the two sides must change together. Combo boxes marked compact take their own text
 * layout and menu direction.
 */
#include "FlatFilmStripLook.h"

#include <array>
#include <cmath>
#include <exception>

// The strips' 129 frames match the 0..128 range of the frame functions, so a change to one needs
// the other.
FlatFilmStripLook::FlatFilmStripLook (EmbeddedResources r)
    : resources (r)
    , font (r, "MontserratRegular_ttf", "Montserrat")
    , mediumKnobFrames (r, "mediumKnob_", 5, kKnobFrames)
    , smallKnobFrames (r, "smallKnob_", 5, kKnobFrames)
    , gateKnobFrames (r, "GATE_knob_", 5, kKnobFrames)
    , buttonOnImage (r, "ButtonON_png")
    , buttonOffImage (r, "ButtonOFF_png")
    , switchOnImage (r, "SwitchONTWO_png")
    , switchOffImage (r, "SwitchOFF_png")
{
}

FlatFilmStripLook::~FlatFilmStripLook () = default;

// The button's height plays no part, so the text stays at 12 however tall the button is.
juce::Font FlatFilmStripLook::getTextButtonFont (juce::TextButton&, int)
{
    return montserrat (12.0f);
}

juce::Font FlatFilmStripLook::getPopupMenuFont ()
{
    return montserrat (12.0f);
}

juce::Font FlatFilmStripLook::getLabelFont (juce::Label& label)
{
    return montserratOr (label.getText (), 12.0f);
}

void FlatFilmStripLook::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (juce::Colour (kPopupBackground));
}

void FlatFilmStripLook::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                           bool isSeparator, bool isActive, bool isHighlighted, bool, bool,
                                           const juce::String& text, const juce::String&,
                                           const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (juce::Colour (kSeparator));
        // The line is inset by 6 pixels at each side; in a row narrower than 12 the width stops at
        // 0 instead of going negative.
        g.fillRect (area.getX () + 6, area.getY () + area.getHeight () / 2 - 1,
                    juce::jmax (0, area.getWidth () - 12), 1);
        return;
    }

    // An inactive row gets no highlight under the mouse, though its text is the same white.
    if (isActive && isHighlighted)
    {
        g.setColour (juce::Colour (kHighlightedItem));
        g.fillRect (area);
    }
    const auto rowFont = montserratOr (text, 12.0f);
    // Leaves 4 pixels free at each side, matching the x offset used for the text below.
    const int width = juce::jmax (0, area.getWidth () - 8);
    g.setColour (juce::Colours::white);
    g.setFont (rowFont);
    // The text is already shortened to this width, and the minimum scale of 1.0 keeps
    // drawFittedText from squeezing the glyphs.
    g.drawFittedText (fitRowText (text, rowFont, static_cast<float> (width)), area.getX () + 4, area.getY (),
                      width, juce::jmax (0, area.getHeight ()), juce::Justification::centredLeft, 1, 1.0f);
}

juce::String FlatFilmStripLook::fitRowText (const juce::String& text, const juce::Font& font, float width)
{
    // As the row draws it: spaces at either end take no room.
    const auto shown = text.trim ();
    if (font.getStringWidthFloat (shown) <= width)
        return shown;

    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    // Whole characters, so a name is never cut inside a surrogate pair or a UTF-8 sequence.
    int fits = 0;
    // Bisects on the number of characters kept, with fits holding the largest count that passed.
    // With 10 characters of which 6 fit, 5 passes, 8 fails, 6 passes and 7 fails, leaving 6.
    // Spaces before the cut are trimmed both here and in the result, so the width measured is the
    // width drawn.
    for (int lo = 0, hi = shown.length (); lo <= hi;)
    {
        const int mid = (lo + hi) / 2;
        if (font.getStringWidthFloat (shown.substring (0, mid).trimEnd () + ellipsis) <= width)
        {
            fits = mid;
            lo = mid + 1;
        }
        else
            hi = mid - 1;
    }
    return shown.substring (0, fits).trimEnd () + ellipsis;
}

void FlatFilmStripLook::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth,
                                                   int& idealHeight)
{
    // The base must run first, as it fills in the width that is corrected and capped below.
    LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                               idealHeight);
    // The base measured the text in Montserrat; a row drawn in another font is as much wider.
    const auto rowFont = montserratOr (text, 12.0f);
    // A different typeface means montserratOr chose another font. A text 150 wide in Montserrat
    // and 180 in that font adds 30; a narrower font takes width away.
    if (!isSeparator && rowFont.getTypefacePtr () != montserrat (12.0f).getTypefacePtr ())
        idealWidth += juce::roundToInt (rowFont.getStringWidthFloat (text) -
                                        montserrat (12.0f).getStringWidthFloat (text));
    // Capped last, so the correction for another font cannot push the row past the limit.
    idealWidth = juce::jmin (idealWidth, kMaxMenuItemWidth);
}

void FlatFilmStripLook::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    g.fillAll (juce::Colour (kPopupBackground));

    // A fifth of the width up to 28 pixels: a box 100 wide gets 20, one 200 wide gets 28.
    const int arrowZone = juce::jmin (width / 5, 28);
    g.setColour (juce::Colour (kArrowZone));
    g.fillRect (width - arrowZone, 0, arrowZone, height);

    const float cx = static_cast<float> (width - arrowZone) + static_cast<float> (arrowZone) / 2.0f;
    const float cy = static_cast<float> (height) / 2.0f;
    juce::Path arrow;
    // A downward triangle, 8 wide and 5 high, centred in the arrow zone.
    arrow.addTriangle (cx - 4.0f, cy - 2.5f, cx + 4.0f, cy - 2.5f, cx, cy + 2.5f);
    g.setColour (juce::Colours::white);
    g.fillPath (arrow);
}

void FlatFilmStripLook::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                             juce::Label&)
{
    g.setColour (juce::Colours::white);
    g.setFont (montserrat (12.0f));
    // Elided rather than squeezed when too long.
    g.drawText (box.getTextWhenNothingSelected (), 4, 0, juce::jmax (0, box.getWidth () - 8),
                juce::jmax (0, box.getHeight ()), juce::Justification::centred, true);
}

int FlatFilmStripLook::knobFrame (double proportion) noexcept
{
    // Clamping does not turn NaN into a number, and converting NaN to int is undefined, so it is
    // caught first.
    if (std::isnan (proportion))
        return 0;
    // Clamped while still a double, so a huge or infinite proportion never reaches the int
    // conversion. 0.5 gives 64.
    return static_cast<int> (juce::jlimit (0.0, 128.0, std::round (proportion * 128.0)));
}

int FlatFilmStripLook::steppedKnobFrame (double proportion) noexcept
{
    static const std::array<int, 4> stepFrames{{19, 43, 85, 107}};
    // Rounds to the nearest of four steps: 0.3 gives 0.9, so step 1 and frame 43; 0.5 gives 1.5,
    // so step 2 and frame 85.
    const double step = std::isnan (proportion) ? 0.0 : std::round (proportion * 3.0);
    return stepFrames[static_cast<size_t> (juce::jlimit (0.0, 3.0, step))];
}

int FlatFilmStripLook::stripFrame (double proportion) noexcept
{
    // Written as a negated test so that NaN also ends at frame 0, along with zero and negative
    // proportions.
    if (!(proportion > 0.0))
        return 0;
    // Rounding down means 0.999 still shows 127; only a proportion of 1 or more reaches 128.
    return static_cast<int> (juce::jlimit (0.0, 128.0, std::floor (juce::jmin (proportion, 1.0) * 128.0)));
}

// At -45 dB the proportion is 15 / 60 = 0.25, which gives frame 32. Values outside -60..0 dB are
// held at the end frames by stripFrame.
int FlatFilmStripLook::gateFrameFor (double gateDb) noexcept
{
    // In single precision, as the slider's value is read for the frame.
    return stripFrame (static_cast<float> ((gateDb - kGateMinDb) / -kGateMinDb));
}

void FlatFilmStripLook::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (slider.getName () != "Gate")
    {
        LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                          style, slider);
        return;
    }
    try
    {
        // The value, not the skewed position: the handle follows the meter's dB scale.
        drawGateFrame (g, gateFrameFor (slider.getValue ()), x, y, width, height);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

juce::Slider::SliderLayout FlatFilmStripLook::stripLayout (const juce::Slider& slider)
{
    const int w = slider.getWidth ();
    const int h = slider.getHeight ();
    const int tw = slider.getTextBoxWidth ();
    const int th = slider.getTextBoxHeight ();
    // The text box takes its height from the bottom, but never more than the slider has. A 60 x
    // 200 slider with a 50 x 20 text box gets a strip at x 12, 180 high, and the text box at x 5,
    // y 180. When the text box is taller than the slider, the strip's height is 0 and the box is
    // centred over the slider vertically.
    const int m = juce::jmin (h, th);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = {(w - 36) / 2, 0, 36, h - m};
    layout.textBoxBounds = {(w - tw) / 2, (h - m) + (m - th) / 2, tw, th};
    return layout;
}

void FlatFilmStripLook::drawKnobFrame (juce::Graphics& g, KnobStrip strip, int frame, int x, int y, int width,
                                       int height)
{
    // Bound by reference, so the decoded frame stays in the member strip for the next paint.
    auto& frames = strip == KnobStrip::medium ? mediumKnobFrames : smallKnobFrames;
    frames.ensureFrameLoaded (frame);
    drawStretched (g, frames.getFrame (frame), x, y, width, height);
}

void FlatFilmStripLook::drawGateFrame (juce::Graphics& g, int frame, int x, int y, int width, int height)
{
    gateKnobFrames.ensureFrameLoaded (frame);
    drawStretched (g, gateKnobFrames.getFrame (frame), x, y, width, height);
}

void FlatFilmStripLook::drawFitted (juce::Graphics& g, juce::Component& button, const juce::Image& image)
{
    // An invalid image has zero width and height, which would be divisors in the scale below.
    if (!image.isValid () || g.getClipBounds ().isEmpty ())
        return;

    const float w = static_cast<float> (button.getWidth ());
    const float h = static_cast<float> (button.getHeight ());
    const float iw = static_cast<float> (image.getWidth ());
    const float ih = static_cast<float> (image.getHeight ());
    // The smaller ratio makes both sides fit. A 200 x 200 image in a 100 x 50 button scales by
    // 0.25 to 50 x 50, placed at x 25, y 0.
    const float s = juce::jmin (w / iw, h / ih);
    g.drawImage (image, {(w - iw * s) / 2.0f, (h - ih * s) / 2.0f, iw * s, ih * s});
}

void FlatFilmStripLook::drawKey (juce::Graphics& g, juce::Component& button, bool on)
{
    drawFitted (g, button, on ? buttonOnImage.get () : buttonOffImage.get ());
}

void FlatFilmStripLook::drawSwitch (juce::Graphics& g, juce::Component& button, bool on)
{
    drawFitted (g, button, on ? switchOnImage.get () : switchOffImage.get ());
}

void FlatFilmStripLook::drawStretched (juce::Graphics& g, const juce::Image& image, int x, int y, int width,
                                       int height)
{
    if (!image.isValid () || g.getClipBounds ().isEmpty ())
        return;
    g.drawImage (image, juce::Rectangle<int> (x, y, width, height).toFloat ());
}

bool FlatFilmStripLook::isCompact (const juce::ComboBox& box)
{
    // A box without the property counts as not compact.
    return static_cast<bool> (box.getProperties ().getWithDefault ("qwCompactCombo", false));
}

juce::Font FlatFilmStripLook::getComboBoxFont (juce::ComboBox& box)
{
    return isCompact (box) ? montserrat (12.0f) : LookAndFeel_V4::getComboBoxFont (box);
}

void FlatFilmStripLook::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (!isCompact (box))
    {
        LookAndFeel_V4::positionComboBoxText (box, label);
        return;
    }
    // The label covers the arrow zone too, so the text is centred on the box and not on the part
    // left of the arrow.
    label.setBounds (box.getLocalBounds ());
    const auto boxFont = getComboBoxFont (box);
    if (label.getFont () != boxFont)
        label.setFont (boxFont);
    label.setJustificationType (juce::Justification::centred);
}

juce::PopupMenu::Options FlatFilmStripLook::getOptionsForComboBoxPopupMenu (juce::ComboBox& box,
                                                                            juce::Label& label)
{
    auto options = LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);
    // withPreferredPopupDirection returns changed options and leaves the original alone, so the
    // result has to be assigned back.
    if (isCompact (box))
        options = options.withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards);
    return options;
}
