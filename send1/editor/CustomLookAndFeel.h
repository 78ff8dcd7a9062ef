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

    explicit CustomLookAndFeel (EmbeddedResources resources);
    ~CustomLookAndFeel () override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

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
