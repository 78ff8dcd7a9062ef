/*
 * Fills a combo box with presets and turns a change of its selection into a load, a reset or a
 * save. Item ids link the two halves: listing stores each file's name at its id's offset, and a
 * box change uses that offset to find the name again. A save goes from the dialog's result through
 * the name rule, the name fitting and, for an existing file, a question before the store writes.
 * Dialog callbacks hold a weak token that the destructor clears.
 */
#include "PresetMenu.h"

#include "PresetNameRule.h"

PresetMenu::PresetMenu (juce::ComboBox& b, PresetFileStore& s, juce::Component& o, bool saveItem)
    : box (b)
    , store (s)
    , owner (o)
    , withSaveItem (saveItem)
    , alive (std::make_shared<PresetMenu*> (this))
{
    askOverwrite = [this] (std::function<void (bool)> answer) { showOverwriteQuestion (std::move (answer)); };
    tellRefused = [this] (const juce::String& why) { showRefusal (why); };
}

// Clearing the pointer covers a callback that has already locked the token, since its shared_ptr
// keeps the pointer object alive past this destructor.
PresetMenu::~PresetMenu ()
{
    *alive = nullptr;
}

void PresetMenu::loadPresetList ()
{
    // Cleared without a notification, so that a rebuild does not reach the box's listeners as a
    // choice.
    box.clear (juce::dontSendNotification);
    box.addItem (PresetFileStore::kDefaultName, kDefaultId);

    listedNames.clearQuick ();
    for (const auto& name : store.listPresets ())
    {
        // The id is taken before the name is added, so the first file gets id 2 and index 0. Ids
        // up to 9998 are used, which leaves room for 9997 files.
        const int id = kFirstPresetId + listedNames.size ();
        if (id >= kSaveId)
            break; // the ids of the presets must stay below the save item's
        box.addItem (PresetNameRule::rowText (name), id);
        listedNames.add (name);
    }

    if (withSaveItem)
    {
        box.addSeparator ();
        box.addItem ("Save Preset...", kSaveId);
    }
}

void PresetMenu::handleBoxChange ()
{
    const int id = box.getSelectedId ();
    if (id == kSaveId)
    {
        // Deselecting lets the same item be picked again, as a combo box reports only changes. It
        // is silent so that this method is not entered a second time.
        box.setSelectedId (0, juce::dontSendNotification);
        launchSavePresetDialog ();
        return;
    }
    // With nothing selected the id is 0, which gives index -2; the range check below turns it away
    // and nothing is applied.
    if (id == kDefaultId)
        store.applyDefaults ();
    else if (juce::isPositiveAndBelow (id - kFirstPresetId, listedNames.size ()))
        store.applyNamed (listedNames[id - kFirstPresetId]);
}

void PresetMenu::savePreset (const juce::String& name)
{
    store.save (name);
    loadPresetList ();
}

void PresetMenu::launchSavePresetDialog ()
{
    // Held in a member because launchAsync returns at once and the chooser must outlive its open
    // dialog.
    saveDialog = std::make_shared<juce::FileChooser> ("Save Preset", store.getFolder (), "*.preset", true);

    const std::weak_ptr<PresetMenu*> token = alive;
    saveDialog->launchAsync (juce::FileBrowserComponent::saveMode |
                                 juce::FileBrowserComponent::canSelectFiles,
                             [token] (const juce::FileChooser& chooser)
                             {
                                 const auto live = token.lock ();
                                 if (live != nullptr && *live != nullptr)
                                     (*live)->saveChosenFile (chooser.getResult ());
                             });
}

void PresetMenu::saveChosenFile (const juce::File& chosen)
{
    if (chosen == juce::File ())
    {
        loadPresetList (); // cancelled
        return;
    }

    // Dots are part of the name ("Mix v1.2"); only an extension the user typed is dropped.
    const auto typed = store.nameChosen (chosen);
    if (const auto why = PresetNameRule::whyRefused (typed); why.isNotEmpty ())
    {
        tellRefused (why);
        loadPresetList ();
        return;
    }

    // A name too long for the file system is shortened rather than lost.
    const auto name = store.fitName (typed);
    // The existence check uses the fitted name, since a long name may be shortened to one that is
    // already taken.
    const auto target = store.fileFor (name);

    if (target != juce::File () && target.exists ())
    {
        const std::weak_ptr<PresetMenu*> token = alive;
        // The name is captured by value because the answer may come after this method has
        // returned.
        askOverwrite (
            [token, name] (bool yes)
            {
                const auto live = token.lock ();
                if (yes && live != nullptr && *live != nullptr)
                    (*live)->savePreset (name);
            });
    }
    else if (target != juce::File ())
    {
        savePreset (name);
    }
    // The question may still be open here; a later yes rebuilds the box again through savePreset.
    loadPresetList ();
}

void PresetMenu::showRefusal (const juce::String& why)
{
    auto options = juce::MessageBoxOptions ()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle ("Preset Not Saved")
                       .withMessage (why)
                       .withButton ("OK")
                       .withAssociatedComponent (&owner);
    juce::AlertWindow::showAsync (options, nullptr);
}

void PresetMenu::showOverwriteQuestion (std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions ()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Overwrite File?")
                       .withMessage ("The preset file already exists. Do you want to overwrite it?")
                       .withButton ("Yes")
                       .withButton ("No")
                       .withAssociatedComponent (&owner);

    // Only a result of 1 counts as a yes; any other leaves the file as it is.
    juce::AlertWindow::showAsync (options,
                                  [answer = std::move (answer)] (int result) { answer (result == 1); });
}
