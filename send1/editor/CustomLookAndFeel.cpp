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

int CustomLookAndFeel::gateFrameFor (double gateDb) noexcept
{
    return stripFrame ((float) ((gateDb - kGateMinDb) / -kGateMinDb));
}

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
    }
    try
    {
        off = &sendButtonOffImage.get ();
    }
    catch (const std::exception&)
    {
    }

    try
    {
        if (const auto* image = button.getToggleState () ? on : off)
            drawFitted (g, button, *image);
    }
    catch (const std::exception&)
    {
    }
}

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (slider.getName () != "Gate")
    {
        FlatFilmStripLook::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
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
