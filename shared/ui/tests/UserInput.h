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

/** The box's menu, opened as the box opens it (its items, its look's options) but as a child
    of `parent`, since a window of its own needs a display; closed when this goes. A headless
    run knows no screen, and a menu measures the screen it opens on: meanwhile the desktop
    gets one. */
class MenuInside
{
public:
    MenuInside (juce::ComboBox& box, juce::Component& parent)
    {
        auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance ().getDisplays ());
        if (displays.displays.isEmpty ())
        {
            juce::Displays::Display screen;
            screen.isMain = true;
            screen.totalArea = screen.userArea = {0, 0, 1920, 1080};
            screen.scale = 1.0;
            screen.dpi = 96.0;
            displays.displays.add (screen);
            addedScreen = true;
        }

        juce::Label* text = nullptr;
        for (auto* child : box.getChildren ())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                text = label;
        if (text == nullptr)
            return;
        auto menu = *box.getRootMenu ();
        menu.setLookAndFeel (&box.getLookAndFeel ());
        const int before = parent.getNumChildComponents ();
        menu.showMenuAsync (
            box.getLookAndFeel ().getOptionsForComboBoxPopupMenu (box, *text).withParentComponent (&parent));
        if (parent.getNumChildComponents () > before)
            menuWindow = parent.getChildComponent (before);
    }

    ~MenuInside ()
    {
        close ();
        if (addedScreen)
            const_cast<juce::Displays&> (juce::Desktop::getInstance ().getDisplays ()).displays.clear ();
    }

    /** The menu's window while it is open. */
    juce::Component* window () const { return menuWindow.getComponent (); }

    /** Closes the menu; false when its window did not go. */
    bool close ()
    {
        juce::PopupMenu::dismissAllActiveMenus ();
        return pumpUntil ([this] { return menuWindow == nullptr; });
    }

private:
    juce::Component::SafePointer<juce::Component> menuWindow;
    bool addedScreen = false;
};
} // namespace ui_test
