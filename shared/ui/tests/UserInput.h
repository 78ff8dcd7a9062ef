#pragma once

#include "MessageQueuePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui_test
{
/** The slider's text box (its label child), or null. */
inline juce::Label* textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren ())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

/** Opens the slider's text box for typing, as a click on it does; returns its text editor. */
inline juce::TextEditor* openTextBox (juce::Slider& slider)
{
    slider.showTextBox ();
    auto* box = textBoxOf (slider);
    return box != nullptr ? box->getCurrentTextEditor () : nullptr;
}

/** Presses return in an open text box; the box takes the text when the message posted for
    the key arrives. False when the box did not close. */
inline bool pressReturn (juce::Slider& slider)
{
    auto* box = textBoxOf (slider);
    auto* editor = box != nullptr ? box->getCurrentTextEditor () : nullptr;
    if (editor == nullptr)
        return false;
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    return pumpUntil ([&slider]
                      { return textBoxOf (slider) == nullptr || !textBoxOf (slider)->isBeingEdited (); });
}

/** Types text into the slider's text box as a user does: opens it, types over the selected
    text, presses return. False when the box cannot be opened or did not take the text. */
inline bool typeInto (juce::Slider& slider, const juce::String& text)
{
    auto* editor = openTextBox (slider);
    if (editor == nullptr)
        return false;
    editor->selectAll ();
    editor->insertTextAtCaret (text);
    return pressReturn (slider);
}

/** The part of a component that shows: its bounds cut by every parent's, in the coordinates
    of `top` (one of its parents). */
inline juce::Rectangle<int> shownArea (const juce::Component& component, const juce::Component& top)
{
    auto area = component.getLocalBounds ();
    for (const auto* c = &component; c != &top && c->getParentComponent () != nullptr;
         c = c->getParentComponent ())
        area = (area + c->getPosition ()).getIntersection (c->getParentComponent ()->getLocalBounds ());
    return area;
}
} // namespace ui_test
