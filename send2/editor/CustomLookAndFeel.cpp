#include "CustomLookAndFeel.h"

#include <exception>

namespace send2
{
CustomLookAndFeel::CustomLookAndFeel (EmbeddedResources r)
    : FlatFilmStripLook (r)
{
}

CustomLookAndFeel::~CustomLookAndFeel () = default;

bool CustomLookAndFeel::isSwitch (const juce::String& name)
{
    return name.contains ("Switch");
}

bool CustomLookAndFeel::showsOnImage (const juce::String& name, bool on)
{
    // On means "compressor first", which the direction switch shows as its off position.
    return on != (name == "DirectionSwitch");
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    try
    {
        const auto name = button.getName ();
        const bool on = button.getToggleState ();
        if (isSwitch (name))
            drawSwitch (g, button, showsOnImage (name, on));
        else
            drawKey (g, button, on);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float position, float startAngle, float endAngle,
                                          juce::Slider& slider)
{
    try
    {
        const auto name = slider.getName ();
        if (name == "BigKnob")
            drawKnobFrame (g, KnobStrip::medium, knobFrame (position), x, y, width, height);
        else if (name == "SmallKnob")
            drawKnobFrame (g, KnobStrip::small, knobFrame (position), x, y, width, height);
        else if (name == "SendKnob")
            drawKnobFrame (g, KnobStrip::small, steppedKnobFrame (position), x, y, width, height);
        else
            FlatFilmStripLook::drawRotarySlider (g, x, y, width, height, position, startAngle, endAngle,
                                                 slider);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

juce::Slider::SliderLayout CustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (slider.getName () == "Gate")
        return stripLayout (slider);
    return FlatFilmStripLook::getSliderLayout (slider);
}
} // namespace send2
