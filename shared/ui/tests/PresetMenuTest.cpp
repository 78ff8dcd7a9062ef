#include "PresetMenu.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using ui_test::PresetProcessor;
using ui_test::TemporaryDocuments;

namespace
{
struct PresetMenuTest : ::testing::Test
{
    TemporaryDocuments docs;
    PresetProcessor processor;
    PresetFileStore store{processor.apvts, docs.layout (), docs.documents};
    juce::Component editor;
    juce::ComboBox box;
    PresetMenu menu{box, store, editor};

    int questions = 0;
    std::function<void (bool)> pendingAnswer;

    void SetUp () override
    {
        menu.askOverwrite = [this] (std::function<void (bool)> answer)
        {
            ++questions;
            pendingAnswer = std::move (answer);
        };
    }

    juce::StringArray items ()
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems (); ++i)
            texts.add (juce::String (box.getItemId (i)) + ":" + box.getItemText (i));
        return texts;
    }
    void choose (const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems (); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedId (box.getItemId (i), juce::dontSendNotification);
        menu.handleBoxChange ();
    }
};
} // namespace

TEST_F (PresetMenuTest, ListsDefaultThePresetsAndSaveWithNothingSelected)
{
    menu.loadPresetList ();
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|9999:Save Preset...");

    store.save ("Soft");
    menu.loadPresetList ();
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|2:Soft|9999:Save Preset...");
    EXPECT_EQ (box.getSelectedId (), 0);
}

TEST_F (PresetMenuTest, ChoosingAnItemLoadsItAndKeepsTheSelection)
{
    ui_test::setNormalised (processor, "amount", 0.875f);
    store.save ("Loud");
    ui_test::setNormalised (processor, "amount", 0.0f);
    menu.loadPresetList ();

    choose ("Loud");
    EXPECT_NEAR (ui_test::normalised (processor, "amount"), 0.875f, 1e-6f);
    EXPECT_EQ (box.getText (), "Loud");

    choose ("Default");
    EXPECT_EQ (ui_test::normalised (processor, "amount"),
               processor.apvts.getParameter ("amount")->getDefaultValue ());
}

TEST_F (PresetMenuTest, SavingWritesIntoThePresetFolderWhateverFolderTheDialogShowed)
{
    const auto elsewhere = docs.documents.getChildFile ("Elsewhere");
    elsewhere.createDirectory ();
    menu.saveChosenFile (elsewhere.getChildFile ("Night.preset"));

    EXPECT_TRUE (docs.presets ().getChildFile ("Night.preset").existsAsFile ());
    EXPECT_FALSE (elsewhere.getChildFile ("Night.preset").exists ());
    EXPECT_TRUE (items ().contains ("2:Night"));
    EXPECT_EQ (box.getSelectedId (), 0);
    EXPECT_EQ (questions, 0);

    // Cancelled: nothing written, the list rebuilt all the same.
    store.getFolder ().getChildFile ("Dropped.preset").replaceWithText ("<PARAMETERS/>");
    menu.saveChosenFile (juce::File ());
    EXPECT_TRUE (items ().contains ("3:Dropped") || items ().contains ("2:Dropped"));
}

TEST_F (PresetMenuTest, OverwritingAsksFirstAndNoLeavesTheFileUntouched)
{
    ui_test::setNormalised (processor, "amount", 0.25f);
    store.save ("Mine");
    const auto file = docs.presets ().getChildFile ("Mine.preset");
    const auto original = file.loadFileAsString ();
    ui_test::setNormalised (processor, "amount", 1.0f);

    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 1);
    EXPECT_EQ (file.loadFileAsString (), original) << "nothing written while the question is open";
    EXPECT_EQ (items ().size (), 3) << "the box is rebuilt while the question is open";
    pendingAnswer (false);
    EXPECT_EQ (file.loadFileAsString (), original);

    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 2);
    pendingAnswer (true);
    EXPECT_NE (file.loadFileAsString (), original);
    EXPECT_TRUE (file.loadFileAsString ().contains ("amount=\"1.0\"") ||
                 file.loadFileAsString ().contains ("amount=\"1\""));
}

TEST_F (PresetMenuTest, AnAnswerAfterTheEditorWentIsIgnored)
{
    store.save ("Late");
    const auto file = docs.presets ().getChildFile ("Late.preset");
    const auto original = file.loadFileAsString ();
    ui_test::setNormalised (processor, "amount", 1.0f);

    std::function<void (bool)> answer;
    {
        juce::ComboBox otherBox;
        PresetMenu other (otherBox, store, editor);
        other.askOverwrite = [&answer] (std::function<void (bool)> a) { answer = std::move (a); };
        other.saveChosenFile (file);
    }
    ASSERT_TRUE (answer != nullptr);
    answer (true);
    EXPECT_EQ (file.loadFileAsString (), original);
}

TEST_F (PresetMenuTest, TheNameTypedInTheSaveDialogKeepsItsDotsAndNeverLeavesTheFolder)
{
    const auto elsewhere = docs.documents.getChildFile ("Elsewhere");
    struct Row
    {
        const char* typed; // the file name the dialog gives back
        const char* file;  // written into the preset folder; empty: nothing written
        const char* item;  // what the box lists
    };
    const Row rows[] = {
        {"Mix v1.2", "Mix v1.2.preset", "Mix v1.2"},
        {"Mix v1.2.preset", "Mix v1.2.preset", "Mix v1.2"},
        {"a..b", "a..b.preset", "a..b"},
        {"v2.", "v2..preset", "v2."},
        {"take.preset.preset", "take.preset.preset", "take.preset"},
        {"a\\b", "", ""},
        {".preset", ".preset.preset", ".preset"}, // a hidden name, not an extension alone
    };
    float value = 0.0f;
    for (const auto& row : rows)
    {
        docs.presets ().deleteRecursively ();
        value += 0.0625f;
        ui_test::setNormalised (processor, "amount", value);
        menu.saveChosenFile (elsewhere.getChildFile (row.typed));

        const auto written = docs.presets ().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        if (juce::String (row.file).isEmpty ())
        {
            EXPECT_TRUE (written.isEmpty ()) << row.typed;
            EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|9999:Save Preset...") << row.typed;
            continue;
        }
        ASSERT_EQ (written.size (), 1) << row.typed;
        EXPECT_EQ (written[0].getFileName (), juce::String (row.file)) << row.typed;
        EXPECT_EQ (items ().joinIntoString ("|"),
                   "1:Default|2:" + juce::String (row.item) + "|9999:Save Preset...")
            << row.typed;

        // The listed item loads the file just written.
        ui_test::setNormalised (processor, "amount", 1.0f);
        choose (row.item);
        EXPECT_NEAR (ui_test::normalised (processor, "amount"), value, 1e-6f) << row.typed;
    }
    EXPECT_FALSE (elsewhere.exists ());
    EXPECT_EQ (docs.documents.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing beside the preset folder";
}

TEST_F (PresetMenuTest, ANameTooLongForTheFileSystemIsSavedShortenedAndAsksBeforeOverwriting)
{
    const auto elsewhere = docs.documents.getChildFile ("Elsewhere");
    const auto kept = juce::String::repeatedString ("n", 234);
    ui_test::setNormalised (processor, "amount", 0.25f);
    menu.saveChosenFile (elsewhere.getChildFile (juce::String::repeatedString ("n", 240)));

    const auto file = docs.presets ().getChildFile (kept + ".preset");
    ASSERT_TRUE (file.existsAsFile ());
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|2:" + kept + "|9999:Save Preset...");
    EXPECT_EQ (questions, 0);

    // A longer name typed later comes to the same file: the usual question first.
    ui_test::setNormalised (processor, "amount", 1.0f);
    menu.saveChosenFile (elsewhere.getChildFile (juce::String::repeatedString ("n", 250) + ".preset"));
    EXPECT_EQ (questions, 1);
    pendingAnswer (true);
    ui_test::setNormalised (processor, "amount", 0.0f);
    choose (kept);
    EXPECT_EQ (ui_test::normalised (processor, "amount"), 1.0f);
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
