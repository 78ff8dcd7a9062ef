#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Room to type in a slider whose text box is wider than the slider itself.

    A slider's text box is its child, so the part of the box outside the slider is cut off;
    at rest that is how the box is laid out, but while the user types it would hide the
    caret and the first characters. While the box's text editor is open, the slider takes
    the box's width, centred where it was (a strip centred in the slider stays in place),
    and the box grows further, also centred, as far as the text typed needs in the editor's
    font, so the editor never scrolls the start of the entry out of view; the growth stops
    at the edges of the slider's parent. It grows at once, within the keystroke, when the
    editor's text area grows or scrolls (the editor tells of changed text only later, by a
    message). When the editor closes the slider returns to its own bounds. It follows the slider when the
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

    /** The width a text editor needs to show all of its text unscrolled: its borders, its
        left indent, the text as it lays it out and the room it keeps for the caret. */
    static int widthToShowAll (juce::TextEditor& editor);

private:
    void componentChildrenChanged (juce::Component&) override;
    void componentMovedOrResized (juce::Component&, bool, bool) override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void watchTextBox ();
    void fit ();
    void stopWatchingEditor ();
    void narrow ();

    juce::Slider& slider;
    juce::Component::SafePointer<juce::Label> textBox;
    juce::Component::SafePointer<juce::TextEditor> typing;
    juce::Component::SafePointer<juce::Component> textArea; // the editor's scrolled text
    juce::Rectangle<int> restingBounds;
    bool widened = false;

    JUCE_DECLARE_NON_COPYABLE (TextBoxTypingRoom)
};
