#pragma once

#include "FlatFilmStripLook.h"

namespace receiver1
{
/** The look of the first-edition Receiver editor. Knobs named "Amount", "Attack" and
    "Release" and the slider named "Threshold" draw frames of their own film strips; toggles
    whose names contain "Receiver" (the selector's) or "Sync" draw fixed images, the others
    the bypass switch with its text below. Every combo box is a flat dark rectangle; menu
    rows are drawn by the shared look's rule, so long names end in "…" as in every editor.
    The editor sets it on its controls one by one. [message thread] only.
*/
class CustomLookAndFeel : public FlatFilmStripLook
{
public:
    explicit CustomLookAndFeel (EmbeddedResources resources);
    ~CustomLookAndFeel () override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    /** The shared look's rows, without its separator line: a separator shows nothing here. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The strip frame a knob of that name shows at proportional position p; -1 for a name
        that has no strip. Frame 0 is never shown. */
    static int knobFrameFor (const juce::String& name, float proportion) noexcept;
    /** The threshold strip's frame for a proportion of the slider's length. */
    static int thresholdFrameFor (double proportion) noexcept;
    /** Where the threshold scale and frame go for a slider area (x, y, width) and image sizes. */
    static juce::Rectangle<int> thresholdScaleArea (int x, int y, int width, juce::Point<int> scaleSize);
    static juce::Rectangle<int> thresholdFrameArea (int x, int y, int width, juce::Point<int> frameSize);
    /** The image a toggle shows in its present state (for tests and the picture check). */
    static juce::String toggleImageName (const juce::ToggleButton&);

private:
    /** The strip of a knob name; the threshold strip for any other. */
    FilmStrip& stripFor (const juce::String& name);

    FilmStrip amountFrames, attackFrames, releaseFrames, thresholdFrames;
    LazyImage thresholdScaleImage;
    LazyImage recOnImage, recOffImage;
    LazyImage syncOnImage, syncOffImage, syncActiveImage;
    LazyImage bypassOnImage, bypassOffImage;
};
} // namespace receiver1
