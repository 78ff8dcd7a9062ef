#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Room to type in a slider whose text box is wider than the slider itself.

    A slider's text box is its child, so the part of the box outside the slider is cut off;
    at rest that is how the box is laid out, but while the user types it would hide the
    caret and the first characters. While the box's text editor is open, the slider takes
    the box's width, centred where it was (a strip centred in the slider stays in place);
    when the editor closes it returns to its own bounds. It follows the slider when the
    slider makes a new text box (after a change of look or text-box style).

    The owner keeps it no longer than the slider. [message thread]
*/
class TextBoxTypingRoom : private juce::ComponentListener, private juce::Label::Listener
{
public:
    explicit TextBoxTypingRoom (juce::Slider& slider);
    ~TextBoxTypingRoom () override;

    /** True while the slider is widened for typing. */
    bool isWidened () const noexcept { return widened; }

private:
    void componentChildrenChanged (juce::Component&) override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void watchTextBox ();
    void narrow ();

    juce::Slider& slider;
    juce::Component::SafePointer<juce::Label> textBox;
    juce::Rectangle<int> restingBounds;
    bool widened = false;

    JUCE_DECLARE_NON_COPYABLE (TextBoxTypingRoom)
};
