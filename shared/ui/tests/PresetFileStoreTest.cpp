#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using ui_test::PresetProcessor;
using ui_test::TemporaryDocuments;

namespace
{
struct PresetFileStoreTest : ::testing::Test
{
    TemporaryDocuments docs;
    PresetProcessor processor;
    PresetFileStore store{processor.apvts, docs.layout (), docs.documents};

    void setAll (float attack, float amount, float carve, float lookahead)
    {
        ui_test::setNormalised (processor, "attack", attack);
        ui_test::setNormalised (processor, "amount", amount);
        ui_test::setNormalised (processor, "eq_carve", carve);
        ui_test::setNormalised (processor, "lookahead", lookahead);
    }
    juce::File write (const juce::String& name, const juce::String& text)
    {
        store.getFolder ().createDirectory ();
        auto file = store.getFolder ().getChildFile (name + ".preset");
        file.replaceWithText (text);
        return file;
    }
};
} // namespace

TEST_F (PresetFileStoreTest, SavesOneElementInTheFileLayoutAndLoadsItBack)
{
    setAll (0.25f, 0.75f, 1.0f, 0.4f);
    ui_test::setNormalised (processor, "bypass", 1.0f);
    ASSERT_TRUE (store.save ("Voice over"));

    const auto file = docs.presets ().getChildFile ("Voice over.preset");
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString ();
    EXPECT_TRUE (
        text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS attack=\"0.25\""));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    EXPECT_FALSE (text.contains ("\r\r"));
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n")) << "every line ends CR LF";
    EXPECT_FALSE (text.contains ("bypass"));
    EXPECT_NE (static_cast<juce::uint8> (bytes[0]), 0xef) << "no byte-order mark";
    EXPECT_LT (text.indexOf ("amount="), text.indexOf ("eq_carve="));
    EXPECT_LT (text.indexOf ("eq_carve="), text.indexOf ("lookahead="));

    setAll (0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE (store.applyNamed ("Voice over"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.25f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "amount"), 0.75f, 1e-6f);
    EXPECT_EQ (ui_test::normalised (processor, "eq_carve"), 1.0f);
    EXPECT_NEAR (ui_test::normalised (processor, "lookahead"), 0.4f, 1e-6f);
}

TEST_F (PresetFileStoreTest, ListsThePresetFilesDirectlyInItsFolderAndCreatesIt)
{
    EXPECT_FALSE (docs.presets ().exists ());
    EXPECT_TRUE (store.listPresets ().isEmpty ());
    EXPECT_TRUE (docs.presets ().isDirectory ());

    write ("b", "<PARAMETERS/>");
    write (".hidden", "<PARAMETERS/>");
    write ("Default", "<PARAMETERS/>");
    docs.presets ().getChildFile ("notes.txt").replaceWithText ("x");
    docs.presets ().getChildFile ("folder.preset").createDirectory ();
    docs.presets ().getChildFile ("sub").createDirectory ();
    docs.presets ().getChildFile ("sub/deep.preset").replaceWithText ("<PARAMETERS/>");

    auto names = store.listPresets ();
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), ".hidden|Default|b");
}

TEST_F (PresetFileStoreTest, DefaultResetsOnlyThePresetParametersEvenOverAFileOfThatName)
{
    write ("Default", "<PARAMETERS attack=\"1\"/>");
    setAll (1.0f, 1.0f, 1.0f, 1.0f);
    ui_test::setNormalised (processor, "bypass", 1.0f);

    ASSERT_TRUE (store.applyNamed ("Default"));
    for (const auto* id : {"attack", "amount", "eq_carve", "lookahead"})
        EXPECT_EQ (ui_test::normalised (processor, id), processor.apvts.getParameter (id)->getDefaultValue ())
            << id;
    EXPECT_EQ (ui_test::normalised (processor, "bypass"), 1.0f);
}

TEST_F (PresetFileStoreTest, AFileOfAnotherEditionLoadsTheAttributesItHas)
{
    // An older edition's preset: another root tag, fewer attributes, one unknown.
    write ("Old", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RECEIVER attack=\"0.5\" amount=\"0.125\" "
                  "threshold=\"0.3\" release=\"0.2\" lookahead=\"0.2\" bypass=\"1\"/>\r\n");
    setAll (0.0f, 0.0f, 1.0f, 0.0f);

    ASSERT_TRUE (store.applyNamed ("Old"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.5f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "amount"), 0.125f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "lookahead"), 0.2f, 1e-6f);
    EXPECT_EQ (ui_test::normalised (processor, "eq_carve"), 1.0f) << "absent: unchanged";
    EXPECT_EQ (ui_test::normalised (processor, "bypass"), 0.0f) << "not a preset parameter";
}

TEST_F (PresetFileStoreTest, ValuesThatAreNotNumbersChangeNothingAndTheRestIsClamped)
{
    struct Row
    {
        const char* text;
        float expected; // amount afterwards; it starts at 0.5
    };
    const Row rows[] = {{"0.25", 0.25f}, {" 0.75 ", 0.75f}, {"7", 1.0f},      {"-3", 0.0f},
                        {"1e-1", 0.1f},  {"", 0.5f},        {"loud", 0.5f},   {"0.3x", 0.5f},
                        {"nan", 0.5f},   {"inf", 0.5f},     {"-inf", 0.5f},   {"1e999", 0.5f},
                        {"0x10", 0.5f},  {"0.2 0.3", 0.5f}, {"&#48;.9", 0.9f}};
    for (const auto& row : rows)
    {
        ui_test::setNormalised (processor, "amount", 0.5f);
        const auto text = juce::String ("<PARAMETERS amount=\"") + row.text + "\"/>";
        store.applyText (text);
        EXPECT_NEAR (ui_test::normalised (processor, "amount"), row.expected, 1e-6f)
            << "amount=\"" << row.text << "\"";
    }
}

TEST_F (PresetFileStoreTest, RefusesFilesThatCannotBePresets)
{
    auto repeated = [] (const std::string& s, int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string deep = repeated ("<a>", 5000) + repeated ("</a>", 5000); // within the size cap
    struct Row
    {
        const char* what;
        std::string bytes;
    };
    const Row rows[] = {
        {"empty", ""},
        {"not XML", "attack=0.9"},
        {"not UTF-8", "<PARAMETERS attack=\"0.9\" name=\"\xff\xfe\x01\"/>"},
        {"unclosed", "<PARAMETERS attack=\"0.9\""},
        {"nested child", "<PARAMETERS attack=\"0.9\"><P attack=\"0.9\"/></PARAMETERS>"},
        {"deeply nested", "<PARAMETERS attack=\"0.9\">" + deep + "</PARAMETERS>"},
        {"document type", "<!DOCTYPE x [<!ENTITY e \"0.9\">]><PARAMETERS attack=\"&e;\"/>"},
        {"huge", "<PARAMETERS attack=\"0.9\" pad=\"" + repeated ("x", 70000) + "\"/>"},
    };
    for (const auto& row : rows)
    {
        ui_test::setNormalised (processor, "attack", 0.1f);
        store.getFolder ().createDirectory ();
        store.getFolder ().getChildFile ("bad.preset").replaceWithData (row.bytes.data (), row.bytes.size ());
        EXPECT_FALSE (store.applyNamed ("bad")) << row.what;
        EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.1f, 1e-6f) << row.what;
    }

    EXPECT_FALSE (store.applyNamed ("missing"));

    // Not regular files: a folder, and a pipe that would block a plain open.
    store.getFolder ().getChildFile ("folder.preset").createDirectory ();
    EXPECT_FALSE (store.applyNamed ("folder"));
    const auto pipe = store.getFolder ().getChildFile ("pipe.preset");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName ().toRawUTF8 (), 0600), 0);
    EXPECT_FALSE (store.applyNamed ("pipe"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.1f, 1e-6f);
}

TEST_F (PresetFileStoreTest, ANameOnlyEverNamesOneFileDirectlyInTheFolder)
{
    const char* refused[] = {"", "../escape", "a/b", "/abs", "a\\b", "line\nbreak", "tab\there"};
    for (const auto* name : refused)
    {
        EXPECT_EQ (store.fileFor (name), juce::File ()) << name;
        EXPECT_FALSE (store.save (name)) << name;
    }
    EXPECT_FALSE (docs.documents.getChildFile ("QuorrinTest/escape.preset").exists ());
    EXPECT_FALSE (juce::File ("/abs.preset").exists ());

    for (const auto* name : {"..", ".", "My preset", "Ünïcödé", "x.preset"})
    {
        const auto file = store.fileFor (juce::String::fromUTF8 (name));
        EXPECT_EQ (file.getParentDirectory (), docs.presets ()) << name;
        EXPECT_EQ (file.getFileName (), juce::String::fromUTF8 (name) + ".preset");
    }
}

TEST_F (PresetFileStoreTest, AFailedSaveWritesNothingAndLeavesTheOldFileWhole)
{
    setAll (0.25f, 0.25f, 0.0f, 0.0f);
    ASSERT_TRUE (store.save ("Keep"));
    const auto before = docs.presets ().getChildFile ("Keep.preset").loadFileAsString ();

    // A folder in the way of the target: the move fails, no stray temporary file stays.
    docs.presets ().getChildFile ("Blocked.preset/inside").create ();
    EXPECT_FALSE (store.save ("Blocked"));
    EXPECT_TRUE (docs.presets ().getChildFile ("Blocked.preset/inside").existsAsFile ());
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               2);
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // A folder that refuses the temporary file (root writes into any folder).
    if (::geteuid () != 0)
    {
        ASSERT_EQ (::chmod (docs.presets ().getFullPathName ().toRawUTF8 (), 0555), 0);
        setAll (0.9f, 0.9f, 1.0f, 1.0f);
        EXPECT_FALSE (store.save ("Keep"));
        ::chmod (docs.presets ().getFullPathName ().toRawUTF8 (), 0755);
    }
    EXPECT_EQ (docs.presets ().getChildFile ("Keep.preset").loadFileAsString (), before);
}
