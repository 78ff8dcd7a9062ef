/*
 * Listens to the slider for replaced children and to its current label for the text editor opening
 * and closing. Opening saves the bounds and widens the slider, closing restores them, and the
 * widened flag keeps the two paired.
 */
#include "TextBoxTypingRoom.h"

TextBoxTypingRoom::TextBoxTypingRoom (juce::Slider& s)
    : slider (s)
{
    slider.addComponentListener (this);
    watchTextBox ();
}

TextBoxTypingRoom::~TextBoxTypingRoom ()
{
    if (textBox != nullptr)
        textBox->removeListener (this);
    slider.removeComponentListener (this);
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

    if (current != textBox.getComponent ())
    {
        // The SafePointer is null once the old label is deleted, so only a living one is
        // unregistered.
        if (textBox != nullptr)
            textBox->removeListener (this);
        textBox = current;
        if (textBox != nullptr)
            textBox->addListener (this);
    }
    // A box replaced while it was being typed into closes no editor of its own.
    if (textBox == nullptr || !textBox->isBeingEdited ())
        narrow ();
}

void TextBoxTypingRoom::editorShown (juce::Label*, juce::TextEditor&)
{
    // A 52-pixel box on a 36-pixel slider at x 69 moves it to x 61; a repeated opening must not
    // save the widened bounds.
    const int width = slider.getTextBoxWidth ();
    if (widened || width <= slider.getWidth ())
        return;
    restingBounds = slider.getBounds ();
    widened = true;
    slider.setBounds (restingBounds.withSizeKeepingCentre (width, restingBounds.getHeight ()));
}

void TextBoxTypingRoom::editorHidden (juce::Label*, juce::TextEditor&)
{
    narrow ();
}

void TextBoxTypingRoom::narrow ()
{
    if (!widened)
        return;
    // Cleared first, so a call re-entering through setBounds returns early.
    widened = false;
    slider.setBounds (restingBounds);
}
