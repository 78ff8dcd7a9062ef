#pragma once

#include "EmbeddedFont.h"
#include "FilmStrip.h"
#include "LazyImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the editors' looks share: knobs, sliders and toggles drawn from embedded film
    strips and images, flat dark combo boxes and popup menus, and every text in the
    embedded Montserrat at height 12.

    An edition's look derives from it and decides by component name which drawing a
    control gets. Images are decoded one at a time, the first time they are drawn.
    [message thread] only.
*/
class FlatFilmStripLook : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 kPopupBackground = 0xff1a1a1a;
    static constexpr juce::uint32 kArrowZone = 0xff242424;
    static constexpr juce::uint32 kHighlightedItem = 0xff2a2a2a;
    static constexpr juce::uint32 kSeparator = 0xff3a3a3a;
    static constexpr int kKnobFrames = 129;
    /** The widest a popup menu item asks to be: longer texts (a preset's long name) are
        shortened with an ellipsis instead of widening the menu. */
    static constexpr int kMaxMenuItemWidth = 320;
    static constexpr float kGateMinDb = -60.0f;

    explicit FlatFilmStripLook (EmbeddedResources resources);
    ~FlatFilmStripLook () override;

    /** The embedded face at the height (every caller asks for 12). */
    juce::Font montserrat (float height) const { return font.font (height); }
    /** The font for text that may hold any script (preset names): the embedded face, or a
        system font with the glyphs it lacks (EmbeddedFont::fontFor). */
    juce::Font montserratOr (const juce::String& text, float height) const
    {
        return font.fontFor (text, height);
    }

    juce::Font getTextButtonFont (juce::TextButton&, int) override;
    juce::Font getPopupMenuFont () override;
    /** Montserrat 12, or a system font for a text in a script it lacks (a preset's name in
        the box). */
    juce::Font getLabelFont (juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    /** A menu row's text as drawn in a row width pixels wide: whole, or when it is wider, the
        longest start of it, in whole characters, that fits with "…" after it (just "…" when
        not even that fits). The one rule for every menu of every editor. */
    static juce::String fitRowText (const juce::String& text, const juce::Font& font, float width);
    /** The base look's size, measured in the font the row is drawn in, no wider than
        kMaxMenuItemWidth. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    /** The flat box with its arrow zone; the button arguments play no part. */
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;
    /** A slider named "Gate" shows the gate strip's frame of its value, stretched over the
        track; any other linear slider is the base look's. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    /** Compact boxes (property "qwCompactCombo") show Montserrat 12 centred over the whole
        box and open their menu upwards; other boxes keep the base look's text and menu. */
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    static bool isCompact (const juce::ComboBox& box);

    /** Loads one small-knob frame; numbers outside 0..128 are ignored. */
    void ensureSmallKnobFrameLoaded (int frame) { smallKnobFrames.ensureFrameLoaded (frame); }

    /** The frame a knob at proportional position p shows: round(p x 128), clamped. */
    static int knobFrame (double proportion) noexcept;
    /** The small-knob frame of a four-step knob: {19, 43, 85, 107}[round(p x 3)]. */
    static int steppedKnobFrame (double proportion) noexcept;
    /** A threshold or gate strip's frame for a proportion 0..1, fraction dropped. */
    static int stripFrame (double proportion) noexcept;
    /** The gate's frame for a value in dB: -60 dB shows 0, 0 dB 128, fraction dropped; the
        same linear dB scale as the input meter under it, so the handle sits on the level
        the meter shows. */
    static int gateFrameFor (double gateDb) noexcept;
    /** A 36-pixel strip centred over a text box that sits below it. */
    static juce::Slider::SliderLayout stripLayout (const juce::Slider& slider);

    const FilmStrip& getMediumKnobFrames () const noexcept { return mediumKnobFrames; }
    const FilmStrip& getSmallKnobFrames () const noexcept { return smallKnobFrames; }
    const FilmStrip& getGateKnobFrames () const noexcept { return gateKnobFrames; }

protected:
    enum class KnobStrip
    {
        medium,
        small
    };

    /** Draws the strip's frame stretched over the rectangle; nothing when it is missing. */
    void drawKnobFrame (juce::Graphics&, KnobStrip, int frame, int x, int y, int width, int height);
    void drawGateFrame (juce::Graphics&, int frame, int x, int y, int width, int height);
    /** The image fitted into the button, proportions kept, centred; the text is not drawn. */
    static void drawFitted (juce::Graphics&, juce::Component& button, const juce::Image& image);
    /** Draws the on or off image of the look's key or switch. */
    void drawKey (juce::Graphics&, juce::Component& button, bool on);
    void drawSwitch (juce::Graphics&, juce::Component& button, bool on);

    EmbeddedResources resources;
    EmbeddedFont font;
    FilmStrip mediumKnobFrames;
    FilmStrip smallKnobFrames;
    FilmStrip gateKnobFrames;
    LazyImage buttonOnImage;
    LazyImage buttonOffImage;
    LazyImage switchOnImage;
    LazyImage switchOffImage;

private:
    static void drawStretched (juce::Graphics&, const juce::Image&, int x, int y, int width, int height);
};
