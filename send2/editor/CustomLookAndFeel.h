#pragma once

#include "FlatFilmStripLook.h"

namespace send2
{
/** The look of the Send II editor. Knobs, the gate slider and the toggles are drawn from
    the bundle's film strips and images, chosen by the component's name: rotary sliders
    "BigKnob", "SmallKnob" or "SendKnob", the linear slider "Gate", toggles whose name holds
    "Switch" (a small switch; "DirectionSwitch" shows its images the other way round) or not
    (a key). Combo boxes, menus and texts are the shared flat look's.
    [message thread] only.
*/
class CustomLookAndFeel : public FlatFilmStripLook
{
public:
    explicit CustomLookAndFeel (EmbeddedResources resources);
    ~CustomLookAndFeel () override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    /** A toggle whose name holds "Switch" is drawn as a switch, any other as a key. */
    static bool isSwitch (const juce::String& componentName);
    /** Whether the toggle shows its on image in this state. */
    static bool showsOnImage (const juce::String& componentName, bool on);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomLookAndFeel)
};
} // namespace send2
