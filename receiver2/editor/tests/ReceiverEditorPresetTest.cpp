/*
 * Takes presets through the editor's menu, from saving to loading, with real files in the preset
 * folder. The tests save through the editor or write files themselves, choose an item by its text,
 * and compare parameters, box and file contents with what went in. Files put there without the
 * editor need loadPresetList before they can be chosen; after a save through the editor the item
 * can be chosen directly. The folder is deleted after each test, so no preset is carried into the
 * next.
 */
#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "UserInput.h"

#include <gtest/gtest.h>

using editor_test::EditorFixture;
using editor_test::presetFolder;
using receiver2_test::getReal;
using receiver2_test::setReal;

namespace
{
struct ReceiverEditorPresetTest : ::testing::Test, EditorFixture
{
    // This body runs before the EditorFixture base is destroyed, so the editor still exists while
    // its folder is deleted.
    ~ReceiverEditorPresetTest () override { presetFolder ().deleteRecursively (); }

    // Picks an item by its shown text. The notification is synchronous, so the box's change
    // handlers have run when this returns and callers can check parameters at once. A text that is
    // not in the list changes nothing and raises no failure here; the checks after the call have
    // to notice it.
    void choose (const juce::String& text)
    {
        auto& box = editor->getPresetBox ();
        for (int i = 0; i < box.getNumItems (); ++i)
            if (box.getItemText (i) == text)
                box.setSelectedId (box.getItemId (i), juce::sendNotificationSync);
    }
};
} // namespace

TEST_F (ReceiverEditorPresetTest, SavesTheNinePresetParametersInOrderAndListsTheFile)
{
    EXPECT_TRUE (presetFolder ().isDirectory ()) << "created when the editor opened";
    setReal (processor (), "amount", 20.0f);
    editor->savePreset ("Podcast");

    const auto text = presetFolder ().getChildFile ("Podcast.preset").loadFileAsString ();
    // Starting at -1 lets an id at the very start of the text pass, while an id that is missing,
    // for which indexOf gives -1, fails the comparison below.
    int last = -1;
    for (const auto& id : QuorrinReceiverProcessorEditor::presetParamIds ())
    {
        // The equals sign and quote tie the match to an attribute, not to the same word elsewhere
        // in the text.
        const int at = text.indexOf (id + "=\"");
        EXPECT_GT (at, last) << id;
        last = at;
    }
    for (const auto* never : {"receiver=", "sync_enabled", "bypass", "meter_source"})
        EXPECT_FALSE (text.contains (never)) << never;
    // The saved file is listed at once, after "Default" at index 0, and saving selects nothing: a
    // selected id of 0 is how a ComboBox says that no item is chosen.
    EXPECT_EQ (editor->getPresetBox ().getItemText (1), "Podcast");
    EXPECT_EQ (editor->getPresetBox ().getSelectedId (), 0);
}

TEST_F (ReceiverEditorPresetTest, DefaultResetsTheNineAndLeavesTheRest)
{
    // The nine and the four others all start at the top of their range, so the checks after the
    // choice show which group was reset.
    for (const auto& id : QuorrinReceiverProcessorEditor::presetParamIds ())
        processor ().apvts.getParameter (id)->setValueNotifyingHost (1.0f);
    for (const auto* other : {"receiver", "sync_enabled", "bypass", "meter_source"})
        processor ().apvts.getParameter (other)->setValueNotifyingHost (1.0f);

    choose ("Default");
    for (const auto& id : QuorrinReceiverProcessorEditor::presetParamIds ())
    {
        auto* p = processor ().apvts.getParameter (id);
        EXPECT_EQ (p->getValue (), p->getDefaultValue ()) << id;
    }
    EXPECT_EQ (editor->getLookaheadBox ().getText (), "OFF");
    for (const auto* other : {"receiver", "sync_enabled", "bypass", "meter_source"})
        EXPECT_EQ (processor ().apvts.getParameter (other)->getValue (), 1.0f) << other;
}

// A preset saved as "Default" would list as a second "Default" that loads the defaults: the
// dialog refuses the name, and a file of that name already there (from an older build or by
// hand) lists as "Default.preset" and loads what it holds, while "Default" keeps resetting.
TEST_F (ReceiverEditorPresetTest, ADefaultPresetFileLoadsWhatItHoldsAndTheNameIsRefusedWhenSaving)
{
    auto& menu = editor->getPresetMenu ();
    juce::StringArray refusals;
    // Takes the place of the message to the user, so the refusal can be counted without a window.
    menu.tellRefused = [&refusals] (const juce::String& why) { refusals.add (why); };

    // 100 is away from the default, which the last check of this test shows to be 70, so loading
    // the file and resetting give different values.
    setReal (processor (), "attack", 100.0f);
    menu.saveChosenFile (presetFolder ().getChildFile ("Default.preset"));
    EXPECT_EQ (refusals.size (), 1);
    EXPECT_FALSE (presetFolder ().getChildFile ("Default.preset").exists ());

    // As an older build saved it.
    editor->savePreset ("Other");
    ASSERT_TRUE (presetFolder ()
                     .getChildFile ("Other.preset")
                     .moveFileTo (presetFolder ().getChildFile ("Default.preset")));
    editor->loadPresetList ();
    auto& box = editor->getPresetBox ();
    // The three are "Default", the file, and the "Save Preset..." entry.
    ASSERT_EQ (box.getNumItems (), 3);
    EXPECT_EQ (box.getItemText (0), "Default");
    EXPECT_EQ (box.getItemText (1), "Default.preset");

    // Neither 100 nor 70, so each choice below has to change the value to pass.
    setReal (processor (), "attack", 5.0f);
    choose ("Default.preset");
    EXPECT_NEAR (getReal (processor (), "attack"), 100.0f, 1e-3f);
    choose ("Default");
    EXPECT_NEAR (getReal (processor (), "attack"), 70.0f, 1e-3f);
}

TEST_F (ReceiverEditorPresetTest, AFirstEditionPresetLoadsAndLeavesTheCarveAlone)
{
    // This file has another root element name than the hand-written PARAMETERS files in this
    // suite, and only five attributes. What it does not mention has to keep its value.
    presetFolder ()
        .getChildFile ("Old.preset")
        .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<RECEIVER attack=\"0.5\" "
                          "release=\"0.5\" amount=\"0.5\"\r\n"
                          "          threshold=\"0.5\" lookahead=\"0.4\"/>\r\n");
    setReal (processor (), "eq_carve", 1.0f);
    setReal (processor (), "carve_depth", 6.0f);
    const float carveFreq = processor ().apvts.getParameter ("carve_freq")->getValue ();
    editor->loadPresetList ();

    choose ("Old");
    EXPECT_NEAR (processor ().apvts.getParameter ("attack")->getValue (), 0.5f, 1e-3f);
    // The box has six items, so 0.4 of the range is 0.4 * 5 = 2: the third item.
    EXPECT_EQ (editor->getLookaheadBox ().getText (), "100 ms*");
    EXPECT_EQ (getReal (processor (), "eq_carve"), 1.0f);
    EXPECT_NEAR (getReal (processor (), "carve_depth"), 6.0f, 1e-3f);
    EXPECT_EQ (processor ().apvts.getParameter ("carve_freq")->getValue (), carveFreq);
    EXPECT_EQ (editor->getPresetBox ().getText (), "Old");
}

TEST_F (ReceiverEditorPresetTest, OverwritingAnExistingPresetAsksAndNoKeepsIt)
{
    editor->savePreset ("Mine");
    const auto file = presetFolder ().getChildFile ("Mine.preset");
    const auto original = file.loadFileAsString ();
    // The amount now differs from the one saved, so an overwrite has to change the file's text.
    setReal (processor (), "amount", 30.0f);

    std::function<void (bool)> answer;
    // Stores the callback instead of answering, so the test can reply later, as a user does in an
    // open dialog.
    editor->getPresetMenu ().askOverwrite = [&answer] (std::function<void (bool)> a)
    { answer = std::move (a); };
    // Only the name of the chosen file counts: a path in another folder still means "Mine" in the
    // preset folder, and so the question is asked.
    editor->getPresetMenu ().saveChosenFile (juce::File ("/somewhere/else/Mine.preset"));
    ASSERT_TRUE (answer != nullptr);
    answer (false);
    EXPECT_EQ (file.loadFileAsString (), original);

    editor->getPresetMenu ().saveChosenFile (file);
    answer (true);
    EXPECT_NE (file.loadFileAsString (), original);
}

TEST_F (ReceiverEditorPresetTest, AFileWrittenByHandLoadsAsTheXmlReaderReadsIt)
{
    // As Notepad saves it: a byte-order mark, CR LF, a note inside the element, and values
    // typed with words: "fast" is no number (0), "0.25 dB" reads its number, "nan" is refused.
    const char bytes[] =
        "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<PARAMETERS attack=\"0.5\" release=\"fast\" amount=\"0.25 dB\" threshold=\"nan\">\r\n"
        "  <NOTE>the podcast voice</NOTE>\r\n"
        "</PARAMETERS>\r\n";
    // Written as raw bytes to keep the byte-order mark and line ends as they are; the minus one
    // leaves out the literal's closing zero.
    presetFolder ().getChildFile ("By hand.preset").replaceWithData (bytes, sizeof (bytes) - 1);
    // 0.75 is none of the values expected from the file (0.5, 0 and 0.25), so the first three have
    // to be loaded to pass, and only the refused threshold may stay.
    for (const auto* id : {"attack", "release", "amount", "threshold"})
        processor ().apvts.getParameter (id)->setValueNotifyingHost (0.75f);
    // Read back instead of assuming 0.75, since a parameter may round to its own steps.
    const float threshold = processor ().apvts.getParameter ("threshold")->getValue ();
    editor->loadPresetList ();

    choose ("By hand");
    EXPECT_EQ (editor->getPresetBox ().getText (), "By hand");
    EXPECT_NEAR (processor ().apvts.getParameter ("attack")->getValue (), 0.5f, 1e-3f);
    EXPECT_EQ (processor ().apvts.getParameter ("release")->getValue (), 0.0f);
    EXPECT_NEAR (processor ().apvts.getParameter ("amount")->getValue (), 0.25f, 1e-3f);
    EXPECT_EQ (processor ().apvts.getParameter ("threshold")->getValue (), threshold) << "refused: unchanged";
}

TEST_F (ReceiverEditorPresetTest, ANameWithDotsIsSavedListedAndLoadedWhole)
{
    setReal (processor (), "amount", 20.0f);
    // The ".2" is part of the name and not an extension to replace, so ".preset" is added after
    // it. The second name already ends in ".preset" and does not get it twice.
    editor->getPresetMenu ().saveChosenFile (juce::File ("/somewhere/else/Mix v1.2"));
    setReal (processor (), "amount", 30.0f);
    editor->getPresetMenu ().saveChosenFile (juce::File ("/somewhere/else/a..b.preset"));

    EXPECT_TRUE (presetFolder ().getChildFile ("Mix v1.2.preset").existsAsFile ());
    EXPECT_TRUE (presetFolder ().getChildFile ("a..b.preset").existsAsFile ());
    // The file that would appear if the name were cut at its last dot.
    EXPECT_FALSE (presetFolder ().getChildFile ("Mix v1.preset").exists ());
    juce::StringArray items;
    for (int i = 0; i < editor->getPresetBox ().getNumItems (); ++i)
        items.add (editor->getPresetBox ().getItemText (i));
    // Sorted with case, so capitals come before small letters and "a..b" is last. This checks
    // which items exist, not their order in the box.
    items.sort (false);
    EXPECT_EQ (items.joinIntoString ("|"), "Default|Mix v1.2|Save Preset...|a..b");

    choose ("Mix v1.2");
    EXPECT_NEAR (getReal (processor (), "amount"), 20.0f, 1e-3f);
    choose ("a..b");
    EXPECT_NEAR (getReal (processor (), "amount"), 30.0f, 1e-3f);
}

TEST_F (ReceiverEditorPresetTest, ALongPresetNameIsShortenedInTheMenuInsteadOfWideningIt)
{
    // 17 times 14 characters is 238, and "ab" makes 240; with ".preset" the file name has 247.
    const auto longName = juce::String::repeatedString ("Podcast voice ", 17) + "ab"; // 240 characters
    // Written in place: the name leaves no room for a temporary file's longer one.
    ASSERT_TRUE (
        presetFolder ().getChildFile (longName + ".preset").appendText ("<PARAMETERS amount=\"0.5\"/>"));
    editor->loadPresetList ();
    auto& box = editor->getPresetBox ();
    ASSERT_EQ (box.getItemText (1), longName) << "the item keeps the whole name";

    // The menu opens inside the editor, so its bounds can be compared with the editor's and it
    // shows up in the rendered picture.
    ui_test::MenuInside open (box, *editor);
    auto* menu = open.window ();
    ASSERT_NE (menu, nullptr);
    EXPECT_GE (menu->getWidth (), box.getWidth ());
    EXPECT_LE (menu->getWidth (), FlatFilmStripLook::kMaxMenuItemWidth + 16)
        << "as wide as the screen before";
    EXPECT_LE (menu->getRight (), editor->getWidth ()) << "the menu fits beside the box";

    const auto picture = editor_test::render (*editor);
    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture.getClippedImage (
            menu->getBounds ().expanded (10).getIntersection (editor->getLocalBounds ())),
        juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver2-long-preset-menu.png")));
    EXPECT_TRUE (open.close ());

    // Chosen, it loads the file of the whole name.
    setReal (processor (), "amount", 0.0f);
    choose (longName);
    EXPECT_NEAR (processor ().apvts.getParameter ("amount")->getValue (), 0.5f, 1e-3f);
}

TEST_F (ReceiverEditorPresetTest, ANameTooLongToSaveIsSavedShortenedListedAndLoaded)
{
    // 242 bytes typed: the file system takes the first 234 (its limit less what the temporary
    // file of the save adds), cut before a two-byte "é" rather than inside it.
    const auto words = juce::String::repeatedString ("Podcast voice ", 16);
    // The words take 16 * 14 = 224 bytes. Nine "é" of two bytes add 18 for the 242 typed; the five
    // that are kept add 10, which gives 234.
    const auto typed = words + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 9);
    const auto kept = words + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 5);
    setReal (processor (), "amount", 20.0f);
    editor->getPresetMenu ().saveChosenFile (juce::File ("/somewhere/else").getChildFile (typed));

    EXPECT_TRUE (presetFolder ().getChildFile (kept + ".preset").existsAsFile ());
    EXPECT_EQ (editor->getPresetBox ().getItemText (1), kept);
    // Moves the amount away from 20, so the check below passes only if the shortened name finds
    // its file.
    setReal (processor (), "amount", 0.0f);
    choose (kept);
    EXPECT_NEAR (getReal (processor (), "amount"), 20.0f, 1e-3f);
}
