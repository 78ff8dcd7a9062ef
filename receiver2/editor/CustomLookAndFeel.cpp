/*
 * Draws the editor's controls from film strips and images, choosing the artwork by component name
 * and leaving the frame choice and the drawing to helpers it inherits. Sliders with other names
 * get JUCE's stock drawing, and other toggles get the plain key. The name is the link to the
 * artwork, so renaming a control in the editor changes its look without any error. toggleImageName
 * repeats the choices of drawToggleButton, so the two must be changed together.
 */
#include "CustomLookAndFeel.h"

#include <exception>

namespace receiver2
{
CustomLookAndFeel::CustomLookAndFeel (EmbeddedResources r)
    : FlatFilmStripLook (r)
    , syncOnImage (r, "SyncButtonON_png")
    , syncActiveImage (r, "SyncButtonACT_png")
{
}

CustomLookAndFeel::~CustomLookAndFeel () = default;

juce::String CustomLookAndFeel::toggleImageName (const juce::ToggleButton& button) const
{
    const bool on = button.getToggleState ();
    // Without the property the button counts as not joined. An off sync button passes this test by
    // and shows the plain off key.
    if (button.getName () == "SyncButton" && on)
        return static_cast<bool> (button.getProperties ().getWithDefault ("psyncJoined", false))
                   ? "SyncButtonON_png"
                   : "SyncButtonACT_png";
    if (button.getName () == "MeterSwitch")
        return on ? "SwitchONTWO_png" : "SwitchOFF_png";
    return on ? "ButtonON_png" : "ButtonOFF_png";
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    try
    {
        const bool on = button.getToggleState ();
        // Only the on state has pictures of its own; off, the sync button ends in drawKey like
        // other keys.
        if (button.getName () == "SyncButton" && on)
        {
            // Joined: another Receiver is seen active with sync on.
            const bool joined = button.getProperties ().getWithDefault ("psyncJoined", false);
            drawFitted (g, button, joined ? syncOnImage.get () : syncActiveImage.get ());
        }
        else if (button.getName () == "MeterSwitch")
            drawSwitch (g, button, on);
        else
            drawKey (g, button, on);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool down, int bx, int by,
                                      int bw, int bh, juce::ComboBox& box)
{
    // A compact box gets a flat fill in the popup's colour and nothing more here; other boxes go
    // to the base class.
    if (isCompact (box))
    {
        g.fillAll (juce::Colour (kPopupBackground));
        return;
    }
    FlatFilmStripLook::drawComboBox (g, width, height, down, bx, by, bw, bh, box);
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
    // For a linear slider pos is a pixel position, not a proportion, so it cannot choose the
    // frame.
    try
    {
        // The value through the slider's own mapping, so the frame follows its skew.
        const auto frame = stripFrame (slider.valueToProportionOfLength (slider.getValue ()));
        drawGateFrame (g, frame, x, y, width, height);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float pos,
                                          float startAngle, float endAngle, juce::Slider& slider)
{
    try
    {
        // For a rotary slider pos is already the 0 to 1 proportion with the skew applied, so it
        // chooses the frame directly. The receiver knob shares the small strip but takes its frame
        // from steppedKnobFrame.
        const auto& name = slider.getName ();
        if (name == "BigKnob")
            drawKnobFrame (g, KnobStrip::medium, knobFrame (pos), x, y, width, height);
        else if (name == "SmallKnob" || name == "CarveKnob")
            drawKnobFrame (g, KnobStrip::small, knobFrame (pos), x, y, width, height);
        else if (name == "ReceiveKnob")
            drawKnobFrame (g, KnobStrip::small, steppedKnobFrame (pos), x, y, width, height);
        else
            LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, pos, startAngle, endAngle, slider);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

juce::Slider::SliderLayout CustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // The same name test as in drawLinearSlider, so the slider drawn from the strip also gets the
    // strip's layout. Others get the V2 layout by a direct call, which passes by any override in
    // between.
    if (slider.getName () == "Threshold")
        return stripLayout (slider);
    return LookAndFeel_V2::getSliderLayout (slider);
}
} // namespace receiver2
