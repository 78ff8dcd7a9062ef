#pragma once

#include "FlatFilmStripLook.h"

namespace send1
{
/** The look of the first-edition Send editor: the "Gate" slider drawn from the gate strip
    over a 40-pixel track, every toggle from one pair of images, texts in the embedded
    Montserrat. Other sliders get the base look.
    [message thread] only.
*/
class CustomLookAndFeel : public FlatFilmStripLook
{
public:
    static constexpr int kGateTrackWidth = 40;
    static constexpr float kGateMinDb = -60.0f;

    explicit CustomLookAndFeel (EmbeddedResources resources);
    ~CustomLookAndFeel () override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The gate's frame for a value in dB: -60 dB shows 0, 0 dB 128, fraction dropped, so
        the handle sits on the frame the input meter under it shows for that level. */
    static int gateFrameFor (double gateDb) noexcept;

    bool isToggleImageLoaded (bool on) const noexcept
    {
        return on ? sendButtonOnImage.isLoaded () : sendButtonOffImage.isLoaded ();
    }

private:
    LazyImage sendButtonOnImage;
    LazyImage sendButtonOffImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
} // namespace send1
