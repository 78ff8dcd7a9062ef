#pragma once

#include "FlatFilmStripLook.h"

namespace receiver2
{
/** The look of the Receiver II editor: which film strip or image each control shows,
    chosen by component name ("BigKnob", "SmallKnob", "CarveKnob", "ReceiveKnob",
    "Threshold", "SyncButton", "MeterSwitch", other toggles) and, for combo boxes, by the
    property "qwCompactCombo". The editor sets it on its controls one by one, never as the
    default look. [message thread] only.
*/
class CustomLookAndFeel : public FlatFilmStripLook
{
public:
    explicit CustomLookAndFeel (EmbeddedResources resources);
    ~CustomLookAndFeel () override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** The image a toggle shows in its present state (for tests and the picture check). */
    juce::String toggleImageName (const juce::ToggleButton&) const;

private:
    LazyImage syncOnImage;
    LazyImage syncActiveImage;
};
} // namespace receiver2
