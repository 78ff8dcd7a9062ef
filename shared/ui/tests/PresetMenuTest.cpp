/*
 * Drives the preset combo box and its save path without opening a dialog. The fixture replaces the
 * overwrite question and the refusal message with recorders; tests rebuild the list, choose rows
 * by their text, or pass in the file a save dialog would give back. They then compare three
 * things: the rows in the box, the files in the preset folder, and the parameter values. An
 * overwrite is finished only when the test calls the stored answer, so the state while the
 * question is open can be checked too.
 */
#include "PresetMenu.h"
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

using ui_test::PresetProcessor;
using ui_test::TemporaryDocuments;

namespace
{
// menu is declared last because its constructor takes box, store and editor; it is therefore also
// destroyed before them.
struct PresetMenuTest : ::testing::Test
{
    TemporaryDocuments docs;
    PresetProcessor processor;
    PresetFileStore store{processor.apvts, docs.layout (), docs.documents};
    juce::Component editor;
    juce::ComboBox box;
    PresetMenu menu{box, store, editor};

    int questions = 0;
    // The callback from the latest question. It is empty until a question has been asked, so check
    // questions before calling it.
    std::function<void (bool)> pendingAnswer;
    juce::StringArray refusals;

    // Runs before each test body, so no test reaches a real question or message window.
    void SetUp () override
    {
        // Keeps the answer instead of calling it at once, as a window that is still open would.
        menu.askOverwrite = [this] (std::function<void (bool)> answer)
        {
            ++questions;
            pendingAnswer = std::move (answer);
        };
        menu.tellRefused = [this] (const juce::String& why) { refusals.add (why); };
    }

    // Gives each row as "id:text", for example "1:Default", so one comparison covers ids, texts
    // and order.
    juce::StringArray items ()
    {
        juce::StringArray texts;
        for (int i = 0; i < box.getNumItems (); ++i)
            texts.add (juce::String (box.getItemId (i)) + ":" + box.getItemText (i));
        return texts;
    }
    // Selects silently and then calls the handler directly, so the outcome does not wait for a
    // message loop. If no row has the text, the old selection stays and the handler still runs; if
    // several have it, the last one is selected.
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
    // Row ids are fixed at the ends: 1 for Default and 9999 for saving. Presets are numbered from
    // 2 in between.
    menu.loadPresetList ();
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|9999:Save Preset...");

    store.save ("Soft");
    menu.loadPresetList ();
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|2:Soft|9999:Save Preset...");
    // Id 0 is the combo box's value for no selection.
    EXPECT_EQ (box.getSelectedId (), 0);
}

TEST_F (PresetMenuTest, ChoosingAnItemLoadsItAndKeepsTheSelection)
{
    ui_test::setNormalised (processor, "amount", 0.875f);
    store.save ("Loud");
    // Moved away from the saved value, so 0.875 can only come back by loading the file.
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
    // The file's name is used but its folder is not: Night.preset has to appear in the preset
    // folder even though Elsewhere exists and could take it.
    menu.saveChosenFile (elsewhere.getChildFile ("Night.preset"));

    EXPECT_TRUE (docs.presets ().getChildFile ("Night.preset").existsAsFile ());
    EXPECT_FALSE (elsewhere.getChildFile ("Night.preset").exists ());
    EXPECT_TRUE (items ().contains ("2:Night"));
    EXPECT_EQ (box.getSelectedId (), 0);
    EXPECT_EQ (questions, 0);

    // Cancelled: nothing written, the list rebuilt all the same.
    store.getFolder ().getChildFile ("Dropped.preset").replaceWithText ("<PARAMETERS/>");
    // An empty File stands for a cancelled dialog. Dropped.preset was put on disk behind the
    // menu's back, so its row proves that the list was read again.
    menu.saveChosenFile (juce::File ());
    // Either id is accepted, since the order of Night and Dropped is not what this test is about.
    EXPECT_TRUE (items ().contains ("3:Dropped") || items ().contains ("2:Dropped"));
}

TEST_F (PresetMenuTest, OverwritingAsksFirstAndNoLeavesTheFileUntouched)
{
    ui_test::setNormalised (processor, "amount", 0.25f);
    store.save ("Mine");
    const auto file = docs.presets ().getChildFile ("Mine.preset");
    const auto original = file.loadFileAsString ();
    // Changes the value after saving, so that an overwrite can be told from the original text.
    ui_test::setNormalised (processor, "amount", 1.0f);

    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 1);
    EXPECT_EQ (file.loadFileAsString (), original) << "nothing written while the question is open";
    // The three rows are Default, Mine and Save Preset...
    EXPECT_EQ (items ().size (), 3) << "the box is rebuilt while the question is open";
    pendingAnswer (false);
    EXPECT_EQ (file.loadFileAsString (), original);

    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 2);
    pendingAnswer (true);
    EXPECT_NE (file.loadFileAsString (), original);
    // Both spellings of the number are accepted; the point is that the new value reached the file.
    EXPECT_TRUE (file.loadFileAsString ().contains ("amount=\"1.0\"") ||
                 file.loadFileAsString ().contains ("amount=\"1\""));
}

TEST_F (PresetMenuTest, AnAnswerAfterTheEditorWentIsIgnored)
{
    store.save ("Late");
    const auto file = docs.presets ().getChildFile ("Late.preset");
    const auto original = file.loadFileAsString ();
    ui_test::setNormalised (processor, "amount", 1.0f);

    // Declared outside the block because the lambda below stores into it by reference and it has
    // to outlive the menu.
    std::function<void (bool)> answer;
    {
        juce::ComboBox otherBox;
        PresetMenu other (otherBox, store, editor);
        other.askOverwrite = [&answer] (std::function<void (bool)> a) { answer = std::move (a); };
        other.saveChosenFile (file);
    }
    // Makes sure the question was really asked; without it the test could pass with no answer to
    // give.
    ASSERT_TRUE (answer != nullptr);
    // By now the menu and its box are destroyed, so the callback has to notice that, touch neither
    // of them and write nothing.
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
    // At most one ".preset" is taken off the typed name and one is put back for the file.
    // "take.preset.preset" therefore becomes the row "take.preset" and keeps its file name, while
    // the dot in "Mix v1.2" does not start an extension. ".preset" alone is left whole, since
    // removing it would leave no name.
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
        // Starts each row with no preset folder, so whatever is found afterwards was written by
        // this row.
        docs.presets ().deleteRecursively ();
        // Steps of 1/16 are exact in binary and give each row its own amount. Seven rows reach at
        // most 0.4375, well away from the 1.0 set before loading.
        value += 0.0625f;
        ui_test::setNormalised (processor, "amount", value);
        menu.saveChosenFile (elsewhere.getChildFile (row.typed));

        // Hidden entries are included on purpose: ".preset.preset" is one, and a leftover
        // temporary file would be another and break the count of one.
        const auto written = docs.presets ().findChildFiles (juce::File::findFilesAndDirectories, false, "*");
        if (juce::String (row.file).isEmpty ())
        {
            EXPECT_TRUE (written.isEmpty ()) << row.typed;
            EXPECT_EQ (refusals.size (), 1) << row.typed << ": answered, not dropped in silence";
            // The list of messages is shared by all rows and must be empty again for the next
            // refusal to count as one.
            refusals.clear ();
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
    // The one entry is the QuorrinTest folder that holds Presets.
    EXPECT_EQ (docs.documents.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing beside the preset folder";
}

TEST_F (PresetMenuTest, ANameTooLongForTheFileSystemIsSavedShortenedAndAsksBeforeOverwriting)
{
    const auto elsewhere = docs.documents.getChildFile ("Elsewhere");
    // 234 bytes is the longest name the store keeps, so the 240 letters typed first lose six.
    const auto kept = juce::String::repeatedString ("n", 234);
    ui_test::setNormalised (processor, "amount", 0.25f);
    menu.saveChosenFile (elsewhere.getChildFile (juce::String::repeatedString ("n", 240)));

    const auto file = docs.presets ().getChildFile (kept + ".preset");
    ASSERT_TRUE (file.existsAsFile ());
    EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|2:" + kept + "|9999:Save Preset...");
    EXPECT_EQ (questions, 0);

    // A longer name typed later comes to the same file: the usual question first.
    ui_test::setNormalised (processor, "amount", 1.0f);
    // The extension comes off before the name is shortened: 250 letters remain and are cut to the
    // same 234, which is why the existing file is found and the question asked.
    menu.saveChosenFile (elsewhere.getChildFile (juce::String::repeatedString ("n", 250) + ".preset"));
    EXPECT_EQ (questions, 1);
    pendingAnswer (true);
    ui_test::setNormalised (processor, "amount", 0.0f);
    choose (kept);
    EXPECT_EQ (ui_test::normalised (processor, "amount"), 1.0f);
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

// A name the dialog gives back is either saved whole, as one file directly in the preset
// folder, or answered with a message and nothing written: never shortened to a part of it
// ("mix/vocal" to "vocal"), never a blank row, never a second row that looks like "Default".
TEST_F (PresetMenuTest, ANameThatCannotBeSavedWholeIsAnsweredAndWritesNothing)
{
    struct Row
    {
        const char* what;
        juce::File chosen; // as the dialog gives it back
        const char* says;  // a word the message holds
    };
    // Most rows start from this folder because a typed path then arrives as a file in a subfolder,
    // and the message has to name the whole of "mix/vocal", not just its last part.
    const auto presets = docs.presets ();
    const Row rows[] = {
        // JUCE's own dialog, in the preset folder: the first Return opens the folder "mix"
        // (which is not there), the second gives back vocal in it.
        {"typed mix/vocal", presets.getChildFile ("mix/vocal"), "mix/vocal"},
        {"typed mix/vocal.preset", presets.getChildFile ("mix/vocal.preset"), "mix/vocal"},
        {"typed a/b/c", presets.getChildFile ("a/b/c"), "a/b/c"},
        {"typed only spaces", presets.getChildFile ("   "), "needs a name"},
        {"typed spaces and .preset", presets.getChildFile ("  .preset"), "needs a name"},
        {"typed a tab", presets.getChildFile ("\t"), "needs a name"},
        {"typed no-break and ideographic spaces",
         presets.getChildFile (juce::String::fromUTF8 ("\xc2\xa0\xe3\x80\x80\xe2\x80\x8b")), "needs a name"},
        {"typed Default", presets.getChildFile ("Default"), "built-in"},
        {"typed Default.preset elsewhere", docs.documents.getChildFile ("Default.preset"), "built-in"},
        {"typed Default with spaces", presets.getChildFile (" Default "), "built-in"},
    };
    for (const auto& row : rows)
    {
        // Clearing both the folder and the messages lets the counts below speak for this row
        // alone.
        presets.deleteRecursively ();
        refusals.clear ();
        menu.saveChosenFile (row.chosen);

        ASSERT_EQ (refusals.size (), 1) << row.what;
        EXPECT_TRUE (refusals[0].contains (row.says)) << row.what << ": " << refusals[0];
        EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << row.what;
        EXPECT_FALSE (presets.getChildFile ("mix").exists ()) << row.what;
        // The refusal comes before any question about overwriting.
        EXPECT_EQ (questions, 0) << row.what;
        EXPECT_EQ (items ().joinIntoString ("|"), "1:Default|9999:Save Preset...") << row.what;
    }

    // What the file system keeps apart is a name of its own: on Linux "default".
    refusals.clear ();
    menu.saveChosenFile (presets.getChildFile ("default"));
    EXPECT_EQ (refusals.size (), juce::File::areFileNamesCaseSensitive () ? 0 : 1);

    // The store refuses the same names, whoever asks.
    for (const auto* name : {"Default", "   ", "mix/vocal"})
        EXPECT_FALSE (store.save (name)) << name;
}

// Files that already carry a name the dialog refuses (by hand, or from an older build) are
// listed under their whole file name and load what they hold; "Default" stays the defaults.
TEST_F (PresetMenuTest, EveryRowLoadsWhatItNamesAlsoFilesNamedLikeTheBuiltInRow)
{
    ui_test::setNormalised (processor, "amount", 0.25f);
    ASSERT_TRUE (store.save ("Soft"));
    // Both files are written by hand because store.save turns these names down.
    store.getFolder ().getChildFile ("Default.preset").replaceWithText ("<PARAMETERS amount=\"0.75\"/>");
    store.getFolder ().getChildFile ("  .preset").replaceWithText ("<PARAMETERS amount=\"0.5\"/>");
    menu.loadPresetList ();

    juce::StringArray files;
    // Leaves out the first and last rows, which are Default and Save Preset..., so just the rows
    // that come from files remain.
    for (int i = 1; i < box.getNumItems () - 1; ++i)
        files.add (box.getItemText (i));
    files.sort (false);
    EXPECT_EQ (files.joinIntoString ("|"), "  .preset|Default.preset|Soft");
    EXPECT_EQ (box.getItemText (0), "Default");

    // A negative amount marks the row that must give the parameter's default instead of a value
    // from a file. The file called Default.preset is listed with its extension, which keeps it
    // apart from the built-in row.
    const std::pair<const char*, float> rows[] = {
        {"Default.preset", 0.75f}, {"Default", -1.0f}, {"  .preset", 0.5f}, {"Soft", 0.25f}};
    for (const auto& [row, amount] : rows)
    {
        // None of the files holds 1.0, so a row that loaded nothing would not pass for one of
        // them.
        ui_test::setNormalised (processor, "amount", 1.0f);
        choose (row);
        const float expected =
            amount >= 0.0f ? amount : processor.apvts.getParameter ("amount")->getDefaultValue ();
        EXPECT_NEAR (ui_test::normalised (processor, "amount"), expected, 1e-6f) << row;
        EXPECT_EQ (box.getText (), row);
    }
}
