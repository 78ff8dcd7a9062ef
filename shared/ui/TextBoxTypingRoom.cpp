/*
 * Listens to three components in turn: the slider for a new text box, the box for its editor
 * opening and closing, and the editor's scrolled text for growth. Opening the editor and each move
 * or resize of that text lead to fit, which widens the slider from restingBounds; closing leads to
 * narrow, which puts those bounds back. The widened flag tells whether restingBounds holds a
 * position to return to.
 */
#include "TextBoxTypingRoom.h"

namespace
{
/** What a text editor keeps free beyond the end of its text for the caret (JUCE's
    TextEditor lays out its text this much narrower than it shows). */
constexpr int kCaretRoom = 2;
} // namespace

TextBoxTypingRoom::TextBoxTypingRoom (juce::Slider& s)
    : slider (s)
{
    slider.addComponentListener (this);
    watchTextBox ();
}

TextBoxTypingRoom::~TextBoxTypingRoom ()
{
    stopWatchingEditor ();
    if (textBox != nullptr)
        textBox->removeListener (this);
    slider.removeComponentListener (this);
}

int TextBoxTypingRoom::widthToShowAll (juce::TextEditor& editor)
{
    const auto text = editor.getTextBounds ({0, editor.getTotalNumChars ()}).getBounds ();
    return editor.getBorder ().getLeftAndRight () + editor.getLeftIndent () + text.getWidth () + kCaretRoom;
}

void TextBoxTypingRoom::componentChildrenChanged (juce::Component&)
{
    watchTextBox ();
}

void TextBoxTypingRoom::watchTextBox ()
{
    juce::Label* current = nullptr;
    for (auto* child : slider.getChildren ())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            current = label;

    // Any change of the slider's children leads here, so an unchanged box keeps its registration
    // as it is.
    if (current != textBox.getComponent ())
    {
        if (textBox != nullptr)
            textBox->removeListener (this);
        textBox = current;
        if (textBox != nullptr)
            textBox->addListener (this);
    }
    // A box replaced while it was being typed into closes no editor of its own.
    if (textBox == nullptr || !textBox->isBeingEdited ())
    {
        stopWatchingEditor ();
        narrow ();
    }
}

void TextBoxTypingRoom::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == textArea.getComponent ())
        fit ();
}

void TextBoxTypingRoom::editorShown (juce::Label*, juce::TextEditor& editor)
{
    stopWatchingEditor ();
    typing = &editor;
    for (auto* child : editor.getChildren ())
        if (auto* view = dynamic_cast<juce::Viewport*> (child))
            textArea = view->getViewedComponent ();
    if (textArea != nullptr)
        textArea->addComponentListener (this);
    fit ();
}

void TextBoxTypingRoom::editorHidden (juce::Label*, juce::TextEditor&)
{
    stopWatchingEditor ();
    narrow ();
}

void TextBoxTypingRoom::fit ()
{
    if (typing == nullptr || textBox == nullptr)
        return;

    // While widened, the slider's own bounds are the enlarged ones, so a later keystroke must
    // measure from the saved ones or it would lose the place to return to.
    const auto resting = widened ? restingBounds : slider.getBounds ();
    int boxWidth = juce::jmax (slider.getTextBoxWidth (), widthToShowAll (*typing));
    if (const auto* parent = slider.getParentComponent ())
    {
        // Growth is about the centre, so the nearer parent edge sets the limit: centre 30 in a
        // parent 200 wide allows 2 * 30 = 60, and an entry that needs 90 gets 60.
        const int centre = resting.getCentreX ();
        boxWidth = juce::jmin (boxWidth, 2 * juce::jmin (centre, parent->getWidth () - centre));
    }
    const int width = juce::jmax (resting.getWidth (), boxWidth);
    if (width == resting.getWidth ())
    {
        narrow ();
        return;
    }

    // Saved before setBounds, because resizing the slider can resize the editor's text and call
    // fit again from inside.
    restingBounds = resting;
    widened = true;
    slider.setBounds (resting.withSizeKeepingCentre (width, resting.getHeight ()));
    // The look lays the box out at its own width; a longer entry widens it about its centre.
    const auto box = textBox->getBounds ();
    if (box.getWidth () < boxWidth)
        textBox->setBounds (box.withSizeKeepingCentre (boxWidth, box.getHeight ()));
}

void TextBoxTypingRoom::stopWatchingEditor ()
{
    if (textArea != nullptr)
        textArea->removeComponentListener (this);
    textArea = nullptr;
    typing = nullptr;
}

void TextBoxTypingRoom::narrow ()
{
    if (!widened)
        return;
    widened = false;
    slider.setBounds (restingBounds);
}
