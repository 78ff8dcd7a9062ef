/*
 * Drives presets the way a user does, through the editor's menu and box, with real files in a
 * temporary Documents folder. Tests set parameters, save or write a file, choose an item by its
 * text, and compare snapshots of the normalised values taken before and after. A file written
 * behind the menu's back can be chosen only after loadPresetList has rebuilt the box. The menu's
 * questions and refusals are replaced by callbacks where a test needs them, so no dialog has to be
 * answered.
 */
#include "SendEditorTestSupport.h"

#include "SendIIParameters.h"
#include "SendParameterIDs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace
{
using id = SendIIParameters;
namespace common = SendParameterIDs;

// Never saved nor loaded: the routing and the gate belong to the track, not to a sound.
const char* const kNotInPresets[] = {common::bus, common::gate, id::preProcess, id::sendBypass};

// GoogleTest builds a new one for each test, so parameters, files and the box start afresh.
struct SendPresetTest : ::testing::Test
{
    // Snapshot keyed by parameter ID, in the 0 to 1 form that preset files hold, so values can be
    // compared without converting them.
    std::map<juce::String, float> normalisedValues ()
    {
        std::map<juce::String, float> values;
        for (auto* parameter : fixture.processor.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID ()] = ranged->getValue ();
        return values;
    }

    /** Routing and gate away from their defaults, so a preset that touched them would show. */
    void moveTheRoutingAndGate ()
    {
        fixture.setPlain (common::bus, 2.0f);
        fixture.setPlain (common::gate, -20.0f);
        fixture.setPlain (id::preProcess, 1.0f);
        fixture.setPlain (id::sendBypass, 1.0f);
    }

    // Picks the first item with this text. FAIL returns from this function only, so the calling
    // test runs on after a missing item.
    void choose (const juce::String& itemText)
    {
        auto& box = fixture.editor->getPresetBox ();
        for (int i = 0; i < box.getNumItems (); ++i)
            if (box.getItemText (i) == itemText)
            {
                // Synchronous, so the preset has been loaded by the time choose returns. JUCE
                // notifies only when the selection changes: choosing the item already shown would
                // load nothing.
                box.setSelectedItemIndex (i, juce::sendNotificationSync);
                return;
            }
        FAIL () << "no item " << itemText;
    }

    // Item texts in box order. JUCE does not count separators or headings as items, so they do not
    // appear here.
    juce::StringArray items ()
    {
        juce::StringArray texts;
        auto& box = fixture.editor->getPresetBox ();
        for (int i = 0; i < box.getNumItems (); ++i)
            texts.add (box.getItemText (i));
        return texts;
    }

    juce::File presetFolder () { return fixture.documents.documents.getChildFile ("QuorrinSend/Presets"); }

    send2_test::EditorFixture fixture;
};
} // namespace

TEST_F (SendPresetTest, SavesTheThirteenChannelStripValuesInTheFileLayout)
{
    // Values whose normalised positions are exact binary fractions.
    const std::pair<const char*, float> settings[] = {
        {id::compEnabled, 1.0f},    {id::compThreshold, 75.0f}, {id::compMakeup, -9.0f},
        {id::compLimit, 1.0f},      {id::eqEnabled, 0.0f},      {id::compressorFirst, 0.0f},
        {id::lowShelfFreq, 500.0f}, {id::lowShelfGain, 0.0f},   {id::peakFreq, 200.0f},
        {id::peakGain, 9.0f},       {id::peakQ, 10.0f},         {id::highShelfFreq, 1000.0f},
        {id::highShelfGain, -9.0f}};
    // The file must hold normalised numbers: a makeup of -9 on a range of -18 to 18 is 9 / 36 =
    // 0.25, and a threshold of 75 is 0.75. Exact fractions keep the printed digits short and
    // predictable.
    for (auto [parameter, value] : settings)
        fixture.setPlain (parameter, value);
    // All four are away from their defaults here, and the expected text still names none of them.
    moveTheRoutingAndGate ();

    fixture.editor->getPresetMenu ().savePreset ("Voice");

    // Written by hand: declaration, empty line, one element wrapped after 60 characters of
    // attributes with the continuation under the first attribute, CR LF, no byte-order mark.
    const char* expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<PARAMETERS compEnabled=\"1.0\" compThreshold=\"0.75\" compMakeup=\"0.25\" compLimit=\"1.0\"\r\n"
        "            eqEnabled=\"0.0\" compressorFirst=\"0.0\" lowShelfFreq=\"1.0\" lowShelfGain=\"0.5\"\r\n"
        "            peakFreq=\"0.0\" peakGain=\"0.75\" peakQ=\"1.0\" highShelfFreq=\"0.0\"\r\n"
        "            highShelfGain=\"0.25\"/>\r\n";
    // Raw bytes, because JUCE's loadFileAsString drops a byte-order mark and would hide one.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetFolder ().getChildFile ("Voice.preset").loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString (), juce::String (expected));
}

TEST_F (SendPresetTest, BoxListsLoadsAndResetsOnlyTheChannelStrip)
{
    // The fixed items frame the list: "Default" comes first and the save command last, with the
    // files between them.
    EXPECT_EQ (items (), juce::StringArray ({"Default", "Save Preset..."}));
    ASSERT_TRUE (presetFolder ().isDirectory ());

    // Compressor on and placed after the equaliser: both switches must come back as saved.
    fixture.setPlain (id::compEnabled, 1.0f);
    fixture.setPlain (id::compressorFirst, 0.0f);
    fixture.setPlain (id::compThreshold, 62.5f);
    fixture.setPlain (id::peakFreq, 2500.0f);
    fixture.editor->getPresetMenu ().savePreset ("Voice");
    // Taken before "Default" is chosen, as the reference for the later load.
    const auto saved = normalisedValues ();
    EXPECT_EQ (items (), juce::StringArray ({"Default", "Voice", "Save Preset..."}));
    EXPECT_EQ (fixture.editor->getPresetBox ().getText (), "") << "after a save the box shows MENU";

    choose ("Default");
    // A sample of the strip, in plain units. The tolerance covers the trip through the normalised
    // value and back.
    const std::map<juce::String, float> defaults{{id::compEnabled, 0.0f},    {id::compressorFirst, 1.0f},
                                                 {id::compThreshold, 40.0f}, {id::peakQ, 0.7f},
                                                 {id::peakFreq, 1000.0f},    {id::compLimit, 0.0f}};
    for (const auto& [parameter, value] : defaults)
        EXPECT_NEAR (fixture.plain (parameter.toRawUTF8 ()), value, 1e-4) << parameter;

    moveTheRoutingAndGate ();
    // Taken after the reset and the move, so it holds what loading "Voice" must leave alone.
    const auto routing = normalisedValues ();
    choose ("Voice");
    EXPECT_EQ (fixture.editor->getPresetBox ().getText (), "Voice");
    auto loaded = normalisedValues ();
    // Compared without a tolerance: the text in the file needs enough digits to give back the very
    // same float.
    for (const auto& presetId : QuorrinSendProcessorEditor::presetParamIds ())
        EXPECT_EQ (loaded[presetId], saved.at (presetId)) << presetId;
    for (const auto* other : kNotInPresets)
        EXPECT_EQ (loaded[other], routing.at (other)) << other;
}

// A preset saved as "Default" would list as a second "Default" that loads the defaults: the
// dialog refuses the name, and a file of that name already there lists as "Default.preset"
// and loads what it holds, while "Default" keeps resetting.
TEST_F (SendPresetTest, ADefaultPresetFileLoadsWhatItHoldsAndTheNameIsRefusedWhenSaving)
{
    auto& menu = fixture.editor->getPresetMenu ();
    juce::StringArray refusals;
    // Collects the reasons instead of showing them, so the refusal can be counted.
    menu.tellRefused = [&refusals] (const juce::String& why) { refusals.add (why); };

    fixture.setPlain (id::compThreshold, 10.0f);
    // The name comes without its extension and must be refused all the same, before a
    // Default.preset is written.
    menu.saveChosenFile (presetFolder ().getChildFile ("Default"));
    EXPECT_EQ (refusals.size (), 1);
    EXPECT_FALSE (presetFolder ().getChildFile ("Default.preset").exists ());
    EXPECT_EQ (items (), juce::StringArray ({"Default", "Save Preset..."}));

    // Written before this build, or by hand.
    presetFolder ().getChildFile ("Default.preset").replaceWithText ("<PARAMETERS compThreshold=\"0.1\"/>");
    // The file was written directly, so the box learns of it only through this call.
    menu.loadPresetList ();
    EXPECT_EQ (items (), juce::StringArray ({"Default", "Default.preset", "Save Preset..."}));
    moveTheRoutingAndGate ();
    const auto routing = normalisedValues ();

    // 80 differs from both the 10 in the file and the default of 40, so each of the two loads has
    // to move the value.
    fixture.setPlain (id::compThreshold, 80.0f);
    choose ("Default.preset");
    EXPECT_NEAR (fixture.plain (id::compThreshold), 10.0f, 1e-4);
    choose ("Default");
    EXPECT_NEAR (fixture.plain (id::compThreshold), 40.0f, 1e-4);
    // One comparison covers both loads, the file and the defaults.
    for (const auto* other : kNotInPresets)
        EXPECT_EQ (normalisedValues ()[other], routing.at (other)) << other;
}

TEST_F (SendPresetTest, SavingOverAPresetAsksFirstAndAlwaysWritesIntoThePresetFolder)
{
    auto& menu = fixture.editor->getPresetMenu ();
    bool answer = false;
    int questions = 0;
    // Answers at once, inside saveChosenFile, so results can be checked on the next line. It
    // refers to locals of this test while the menu outlives them, so it must not be called after
    // the body ends.
    menu.askOverwrite = [&] (std::function<void (bool)> reply)
    {
        ++questions;
        reply (answer);
    };

    // The dialog was moved to another folder: the preset still lands in the preset folder.
    fixture.setPlain (id::compThreshold, 20.0f);
    // Only the file name counts. Nothing of that name exists in the preset folder yet, so no
    // question is expected.
    menu.saveChosenFile (fixture.documents.documents.getChildFile ("Elsewhere/Voice.preset"));
    const auto file = presetFolder ().getChildFile ("Voice.preset");
    ASSERT_TRUE (file.existsAsFile ());
    EXPECT_FALSE (fixture.documents.documents.getChildFile ("Elsewhere/Voice.preset").exists ());
    EXPECT_EQ (questions, 0);
    const auto first = file.loadFileAsString ();

    // A new value makes an unwanted write visible as changed text.
    fixture.setPlain (id::compThreshold, 80.0f);
    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 1);
    EXPECT_EQ (file.loadFileAsString (), first) << "\"No\" leaves the file untouched";

    answer = true;
    menu.saveChosenFile (file);
    EXPECT_EQ (questions, 2);
    EXPECT_NE (file.loadFileAsString (), first) << "\"Yes\" replaces it";
    // No closing quote in the search text, so further digits after 0.8 are accepted.
    EXPECT_TRUE (file.loadFileAsString ().contains ("compThreshold=\"0.8"));

    // A cancelled dialog writes nothing and leaves the box rebuilt, showing MENU.
    menu.saveChosenFile ({});
    EXPECT_EQ (items (), juce::StringArray ({"Default", "Voice", "Save Preset..."}));
    // An ID of 0 is JUCE's mark for no selection.
    EXPECT_EQ (fixture.editor->getPresetBox ().getSelectedId (), 0);
}

TEST_F (SendPresetTest, FilesOfOtherKindsChangeOnlyTheChannelStripValuesTheyHold)
{
    struct Row
    {
        const char* what;
        const char* text;
        std::map<juce::String, float> changes; // normalised
    };
    // A parameter missing from changes must keep its value. In the last row "0.25 (gentle)" counts
    // as its leading number and "flat" as 0, the bottom of the range, while "inf" is ignored and
    // peakQ stays as it was.
    const Row rows[] = {
        {"a Receiver preset",
         "<PARAMETERS attack=\"0.9\" release=\"0.9\" amount=\"0.9\" threshold=\"0.9\" eq_carve=\"1\" "
         "carve_freq=\"0.9\" carve_depth=\"0.9\" carve_width=\"0.9\" lookahead=\"0.8\"/>",
         {}},
        {"routing and gate attributes beside one threshold",
         "<PARAMETERS bus=\"1\" gate=\"1\" preProcess=\"0\" sendBypass=\"0\" compThreshold=\"0.25\"/>",
         {{id::compThreshold, 0.25f}}},
        {"another root element",
         "<SendPreset peakGain=\"0.75\" eqEnabled=\"1\"/>",
         {{id::peakGain, 0.75f}, {id::eqEnabled, 1.0f}}},
        {"written by hand: a byte-order mark, a note inside, words for values",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
         "<PARAMETERS compThreshold=\"0.25 (gentle)\" peakGain=\"flat\" peakQ=\"inf\">\r\n"
         "  <NOTE>for the interview mic</NOTE>\r\n</PARAMETERS>\r\n",
         {{id::compThreshold, 0.25f}, {id::peakGain, 0.0f}}}};

    for (const auto& row : rows)
    {
        moveTheRoutingAndGate ();
        const auto before = normalisedValues ();
        const auto file = presetFolder ().getChildFile ("Other.preset");
        // Written as bytes so the byte-order mark and line ends reach the file untouched. The
        // texts hold no zero byte, so strlen gives their full length.
        ASSERT_TRUE (file.replaceWithData (row.text, std::strlen (row.text)));
        // Also clears the selection, without which choosing "Other" again in the next row would
        // not load the new content.
        fixture.editor->getPresetMenu ().loadPresetList ();
        choose ("Other");

        auto after = normalisedValues ();
        // Goes through all parameters, not just the strip, so a stray change to routing or gate
        // shows up too.
        for (const auto& [parameter, value] : before)
        {
            const auto change = row.changes.find (parameter);
            EXPECT_FLOAT_EQ (after[parameter], change == row.changes.end () ? value : change->second)
                << row.what << ": " << parameter;
        }
        // Puts the strip back so one row's values do not carry into the next. The routing is set
        // again at the top of the loop.
        fixture.editor->getPresetStore ().applyDefaults ();
    }
}

TEST_F (SendPresetTest, BadFilesLeaveEveryParameterFiniteAndInRange)
{
    const juce::String deep =
        juce::String::repeatedString ("<a>", 5000) + juce::String::repeatedString ("</a>", 5000);
    // Text that is no XML, numbers that are not finite or out of range, deep nesting, a very long
    // attribute and stray bytes. The fourth row is used again below by its index, so keep its
    // place.
    const juce::String rows[] = {
        "",
        "compThreshold=0.9",
        "<PARAMETERS compThreshold=\"nan\" compMakeup=\"inf\" peakQ=\"-inf\" peakFreq=\"1e999\"/>",
        "<PARAMETERS compThreshold=\"-7\" compMakeup=\"42\" peakQ=\"1e-300\" lowShelfFreq=\"0.5.5\"/>",
        "<PARAMETERS compEnabled=\"yes\" eqEnabled=\"0.4999\" compLimit=\"0.5\" highShelfGain=\"\"/>",
        "<PARAMETERS compThreshold=\"0.9\">" + deep + "</PARAMETERS>",
        "<PARAMETERS compThreshold=\"0.9\" pad=\"" + juce::String::repeatedString ("x", 200000) + "\"/>",
        juce::String::repeatedString ("\xff\xfe\x01", 1000)};

    for (const auto& text : rows)
    {
        const auto file = presetFolder ().getChildFile ("Bad.preset");
        ASSERT_TRUE (file.replaceWithText (text));
        fixture.editor->getPresetMenu ().loadPresetList ();
        choose ("Bad");
        // Checks only that values stay usable, not which ones result.
        for (auto* parameter : fixture.processor.getParameters ())
        {
            const float value = parameter->getValue ();
            EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f)
                << text.substring (0, 60) << ": " << parameter->getName (40) << " = " << value;
        }
    }

    // Out-of-range numbers are clamped to the ends of the range.
    presetFolder ().getChildFile ("Bad.preset").replaceWithText (rows[3]);
    fixture.editor->getPresetMenu ().loadPresetList ();
    choose ("Bad");
    // -7 ends at normalised 0, a plain 0, and 42 at normalised 1, a makeup of 18.
    EXPECT_EQ (fixture.plain (id::compThreshold), 0.0f);
    EXPECT_EQ (fixture.plain (id::compMakeup), 18.0f);
}

// JUCE would take ".2" for an extension and shorten the name to "Voice v1", so only ".preset" may
// be treated as one.
TEST_F (SendPresetTest, ANameWithDotsIsSavedListedAndLoadedWhole)
{
    fixture.setPlain (id::compThreshold, 20.0f);
    fixture.editor->getPresetMenu ().saveChosenFile (juce::File ("/elsewhere/Voice v1.2"));
    fixture.setPlain (id::compThreshold, 80.0f);
    fixture.editor->getPresetMenu ().saveChosenFile (juce::File ("/elsewhere/Voice v1.2.5.preset"));

    EXPECT_TRUE (presetFolder ().getChildFile ("Voice v1.2.preset").existsAsFile ());
    EXPECT_TRUE (presetFolder ().getChildFile ("Voice v1.2.5.preset").existsAsFile ());
    auto listed = items ();
    // Sorted here so the check does not depend on the order in which the files are listed.
    listed.sort (false);
    EXPECT_EQ (listed.joinIntoString ("|"), "Default|Save Preset...|Voice v1.2|Voice v1.2.5");

    choose ("Voice v1.2");
    EXPECT_NEAR (fixture.plain (id::compThreshold), 20.0f, 1e-3f);
    choose ("Voice v1.2.5");
    EXPECT_NEAR (fixture.plain (id::compThreshold), 80.0f, 1e-3f);
}

TEST_F (SendPresetTest, ANameTooLongToSaveIsSavedShortenedAndListed)
{
    // With "over take" the name is 243 bytes, and 250 with its extension. The expected cut falls
    // after the 39th "Voice ", and the space at the end is kept.
    const auto kept = juce::String::repeatedString ("Voice ", 39); // 234 bytes
    fixture.setPlain (id::compThreshold, 20.0f);
    fixture.editor->getPresetMenu ().saveChosenFile (
        fixture.documents.documents.getChildFile (kept + "over take"));

    EXPECT_TRUE (presetFolder ().getChildFile (kept + ".preset").existsAsFile ());
    EXPECT_EQ (items ().joinIntoString ("|"), "Default|" + kept + "|Save Preset...");
}
