#include "CustomLookAndFeel.h"

#include <exception>

namespace send1
{
CustomLookAndFeel::CustomLookAndFeel (EmbeddedResources r)
    : FlatFilmStripLook (r)
    , sendButtonOnImage (r, "sendButtonOnv2_png")
    , sendButtonOffImage (r, "sendButtonOffv2_png")
{
}

CustomLookAndFeel::~CustomLookAndFeel () = default;

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Both images are loaded each time, each on its own, so one that fails leaves the other.
    const juce::Image* on = nullptr;
    const juce::Image* off = nullptr;
    try
    {
        on = &sendButtonOnImage.get ();
    }
    catch (const std::exception&)
    {
        // An image that cannot be loaded is not drawn; the other one still may be.
    }
    try
    {
        off = &sendButtonOffImage.get ();
    }
    catch (const std::exception&)
    {
        // An image that cannot be loaded is not drawn; the other one still may be.
    }

    try
    {
        if (const auto* image = button.getToggleState () ? on : off)
            drawFitted (g, button, *image);
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}

juce::Slider::SliderLayout CustomLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    if (slider.getName () != "Gate")
        return FlatFilmStripLook::getSliderLayout (slider);

    // The shared strip layout, with a wider track over the same text box.
    auto layout = stripLayout (slider);
    layout.sliderBounds.setX ((slider.getWidth () - kGateTrackWidth) / 2);
    layout.sliderBounds.setWidth (kGateTrackWidth);
    return layout;
}
} // namespace send1
