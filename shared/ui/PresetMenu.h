#pragma once

#include "PresetFileStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The preset box of an editor: "Default", the preset files, a separator and
    "Save Preset...", with the save dialog and the overwrite question.

    Each row loads what it lists: "Default" the built-in settings, every other row the file
    it was listed for, chosen by its id, so a file named like a built-in row stays apart
    from it (PresetNameRule gives its row the whole file name). A name the save dialog
    gives back that cannot be saved whole is answered with a message, and nothing is written.

    The editor owns it, listens to its box and hands every change of the box to
    handleBoxChange. Dialog answers that arrive after the editor is gone are ignored.
    [message thread] only.
*/
class PresetMenu
{
public:
    static constexpr int kDefaultId = 1;
    static constexpr int kFirstPresetId = 2;
    static constexpr int kSaveId = 9999;

    /** owner: the editor, over which the question is shown. withSaveItem false: the box
        lists only "Default" and the files (the editor has a save button of its own). */
    PresetMenu (juce::ComboBox& box, PresetFileStore& store, juce::Component& owner,
                bool withSaveItem = true);
    ~PresetMenu ();

    /** Rebuilds the box's items; afterwards no item is selected. */
    void loadPresetList ();

    /** The box's selection changed: "Save Preset..." opens the save dialog, "Default"
        resets, any other item loads the file it was listed for; the selection stays. */
    void handleBoxChange ();

    /** Writes the preset and rebuilds the box. */
    void savePreset (const juce::String& name);

    /** Opens the native save dialog, asynchronously. */
    void launchSavePresetDialog ();

    /** What the save dialog's callback does with the file chosen (none after a cancel):
        the preset is always written into the preset folder under the chosen name (shortened
        to what the file system takes, PresetFileStore::fitName), after the overwrite question
        when that preset exists. A name PresetNameRule refuses writes nothing and is answered
        through tellRefused. The box is rebuilt in every case. */
    void saveChosenFile (const juce::File& chosen);

    /** Asks whether to overwrite; calls answer(true) for "Yes". Replaceable, so the logic
        runs without a dialog; by default JUCE's asynchronous OK/Cancel box. */
    std::function<void (std::function<void (bool)> answer)> askOverwrite;

    /** Tells why a name was not saved. Replaceable like askOverwrite; by default JUCE's
        asynchronous message box with an OK button. */
    std::function<void (const juce::String& why)> tellRefused;

    const juce::FileChooser* getSaveDialog () const noexcept { return saveDialog.get (); }

private:
    void showOverwriteQuestion (std::function<void (bool)> answer);
    void showRefusal (const juce::String& why);

    juce::ComboBox& box;
    PresetFileStore& store;
    juce::Component& owner;
    bool withSaveItem;
    // The preset name of each file row, in id order from kFirstPresetId, as last listed.
    juce::StringArray listedNames;
    std::shared_ptr<juce::FileChooser> saveDialog;
    // Shared with pending dialog callbacks, which do nothing once this menu is gone.
    std::shared_ptr<PresetMenu*> alive;
};
