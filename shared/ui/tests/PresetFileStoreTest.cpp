/*
 * Runs a preset store against real files in a throwaway documents folder. A test sets normalised
 * parameter values, saves them or puts a file in place by hand, changes the parameters, then
 * applies the file by name and reads the values back. Results are judged twice, by the returned
 * bool and by the parameters, because a file can load successfully and still leave a parameter as
 * it was. The later tests cover what the store must turn down: malformed or oversized files,
 * things that are not regular files, names that leave the folder, and saves that fail halfway.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using ui_test::PresetProcessor;
using ui_test::TemporaryDocuments;

namespace
{
// GoogleTest builds a new fixture for each test, so no file or parameter value carries over. The
// member order matters: store is initialised from processor and docs, so both must be declared
// before it, and docs removes its folder only after the store is gone.
struct PresetFileStoreTest : ::testing::Test
{
    TemporaryDocuments docs;
    PresetProcessor processor;
    PresetFileStore store{processor.apvts, docs.layout (), docs.documents};

    // Covers the four parameters the layout lists. bypass is not among them, so tests that need it
    // set it separately.
    void setAll (float attack, float amount, float carve, float lookahead)
    {
        ui_test::setNormalised (processor, "attack", attack);
        ui_test::setNormalised (processor, "amount", amount);
        ui_test::setNormalised (processor, "eq_carve", carve);
        ui_test::setNormalised (processor, "lookahead", lookahead);
    }
    // Goes round store.save, so a test can use contents and names that saving would not produce.
    // The folder is created first because constructing the store does not create it.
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
    // Switched on so that its absence from the saved text can be checked: the layout does not list
    // bypass.
    ui_test::setNormalised (processor, "bypass", 1.0f);
    ASSERT_TRUE (store.save ("Voice over"));

    const auto file = docs.presets ().getChildFile ("Voice over.preset");
    // Loaded as raw bytes, since reading the file as a string could swallow a byte-order mark
    // before the check below sees it.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString ();
    EXPECT_TRUE (
        text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS attack=\"0.25\""));
    EXPECT_TRUE (text.endsWith ("/>\r\n"));
    // CR CR LF is what comes out when line ends that are already CR LF are converted a second
    // time.
    EXPECT_FALSE (text.contains ("\r\r"));
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n")) << "every line ends CR LF";
    EXPECT_FALSE (text.contains ("bypass"));
    EXPECT_NE (static_cast<juce::uint8> (bytes[0]), 0xef) << "no byte-order mark";
    // Attributes follow the order of the layout's list; the start of the text already showed
    // attack in first place.
    EXPECT_LT (text.indexOf ("amount="), text.indexOf ("eq_carve="));
    EXPECT_LT (text.indexOf ("eq_carve="), text.indexOf ("lookahead="));

    // Clears all four values, so the ones read back can only come from the file.
    setAll (0.0f, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE (store.applyNamed ("Voice over"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.25f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "amount"), 0.75f, 1e-6f);
    EXPECT_EQ (ui_test::normalised (processor, "eq_carve"), 1.0f);
    EXPECT_NEAR (ui_test::normalised (processor, "lookahead"), 0.4f, 1e-6f);
}

TEST_F (PresetFileStoreTest, ListsThePresetFilesDirectlyInItsFolderAndCreatesIt)
{
    // Constructing the store leaves the disk alone; the first listing creates the folder and
    // returns an empty list.
    EXPECT_FALSE (docs.presets ().exists ());
    EXPECT_TRUE (store.listPresets ().isEmpty ());
    EXPECT_TRUE (docs.presets ().isDirectory ());

    write ("b", "<PARAMETERS/>");
    // A leading dot does not keep a preset off the list. The entries that must stay off each fail
    // one condition: notes.txt has the wrong extension, folder.preset is a directory, and
    // sub/deep.preset lies one level down.
    write (".hidden", "<PARAMETERS/>");
    write ("Default", "<PARAMETERS/>");
    docs.presets ().getChildFile ("notes.txt").replaceWithText ("x");
    docs.presets ().getChildFile ("folder.preset").createDirectory ();
    docs.presets ().getChildFile ("sub").createDirectory ();
    docs.presets ().getChildFile ("sub/deep.preset").replaceWithText ("<PARAMETERS/>");

    auto names = store.listPresets ();
    // The listing order is not part of the check, so the names are sorted here, case-sensitively:
    // "." comes before "D", and "D" before "b".
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), ".hidden|Default|b");
}

TEST_F (PresetFileStoreTest, DefaultsResetOnlyThePresetParametersAndAFileNamedDefaultLoadsItself)
{
    write ("Default", "<PARAMETERS attack=\"1\" amount=\"0.5\"/>");
    setAll (1.0f, 1.0f, 1.0f, 1.0f);
    ui_test::setNormalised (processor, "bypass", 1.0f);

    // Compared with each parameter's own default even though a Default.preset file is on disk,
    // because resetting must not depend on that file.
    store.applyDefaults ();
    for (const auto* id : {"attack", "amount", "eq_carve", "lookahead"})
        EXPECT_EQ (ui_test::normalised (processor, id), processor.apvts.getParameter (id)->getDefaultValue ())
            << id;
    EXPECT_EQ (ui_test::normalised (processor, "bypass"), 1.0f);

    // The file is a preset like any other: what it holds, not the defaults.
    ASSERT_TRUE (store.applyNamed ("Default"));
    EXPECT_EQ (ui_test::normalised (processor, "attack"), 1.0f);
    EXPECT_EQ (ui_test::normalised (processor, "amount"), 0.5f);
}

TEST_F (PresetFileStoreTest, AFileOfAnotherEditionLoadsTheAttributesItHas)
{
    // An older edition's preset: another root tag, fewer attributes, one unknown.
    write ("Old", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<RECEIVER attack=\"0.5\" amount=\"0.125\" "
                  "threshold=\"0.3\" release=\"0.2\" lookahead=\"0.2\" bypass=\"1\"/>\r\n");
    // eq_carve starts at 1 while the others start at 0: the file has no eq_carve attribute, so a
    // loader that reset missing values would be noticed.
    setAll (0.0f, 0.0f, 1.0f, 0.0f);

    ASSERT_TRUE (store.applyNamed ("Old"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.5f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "amount"), 0.125f, 1e-6f);
    EXPECT_NEAR (ui_test::normalised (processor, "lookahead"), 0.2f, 1e-6f);
    EXPECT_EQ (ui_test::normalised (processor, "eq_carve"), 1.0f) << "absent: unchanged";
    EXPECT_EQ (ui_test::normalised (processor, "bypass"), 0.0f) << "not a preset parameter";
}

namespace
{
std::string repeated (const std::string& s, size_t n)
{
    std::string out;
    out.reserve (s.size () * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

/** The text as UTF-16 with its byte-order mark, as an editor saving "Unicode" writes it. */
std::string utf16 (const std::string& ascii, bool bigEndian)
{
    // Neither mark contains a zero byte, so building the string from a plain literal keeps both
    // bytes.
    std::string out = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (const char c : ascii)
    {
        // An ASCII character becomes two bytes, one of them zero: "<" (0x3c) gives 00 3c in
        // big-endian order and 3c 00 in little-endian.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

/** A preset file of exactly `size` bytes whose amount is 0.25. */
std::string paddedTo (size_t size)
{
    const std::string head = kDeclaration + "<PARAMETERS amount=\"0.25\" pad=\"";
    const std::string tail = "\"/>\r\n";
    // The pad attribute fills whatever the fixed parts leave over. They take 78 bytes, so a size
    // of 100 gives 22 times "x". A size below 78 would make the unsigned subtraction wrap round,
    // so callers must stay above it.
    return head + std::string (size - head.size () - tail.size (), 'x') + tail;
}
} // namespace

TEST_F (PresetFileStoreTest, LoadsEveryPresetFileTheXmlReaderReadsAndRefusesHostileOnes)
{
    // Refused rows that carry an amount use 0.9, so a file that was turned down but partly applied
    // would show up as a change from 0.5.
    constexpr float kBefore = 0.5f; // amount before each file is chosen
    // The boundary rows are built from the store's own limits and move along when a limit changes.
    constexpr size_t kCap = static_cast<size_t> (PresetFileStore::kMaxFileBytes);
    // The root element counts as a level. With kDepth - 1 nested <a> elements inside it the file
    // is exactly kDepth levels deep and loads; one more <a> and it is refused.
    constexpr size_t kDepth = static_cast<size_t> (PresetFileStore::kMaxElementDepth);
    const std::string bom = "\xef\xbb\xbf";
    const std::string amount25 = "<PARAMETERS amount=\"0.25\"/>\r\n";
    // The text goes in without escaping, so a row can hold a character reference: "&#48;.9"
    // reaches the store as "0.9".
    auto withAmount = [] (const std::string& text) { return "<PARAMETERS amount=\"" + text + "\"/>"; };

    // applied and amount are separate expectations. A "nan" value, for example, gives true with
    // the amount still at kBefore: the file is accepted and only that value is skipped.
    struct Row
    {
        const char* what;
        std::string bytes;
        bool applied;
        float amount;
    };
    const Row rows[] = {
        // Encodings.
        {"as saved", kDeclaration + amount25, true, 0.25f},
        {"UTF-8 with a byte-order mark", bom + kDeclaration + amount25, true, 0.25f},
        {"byte-order mark, no declaration", bom + amount25, true, 0.25f},
        {"UTF-16 little-endian with its mark", utf16 (kDeclaration + amount25, false), true, 0.25f},
        {"UTF-16 big-endian with its mark", utf16 (kDeclaration + amount25, true), true, 0.25f},
        {"not UTF-8", "<PARAMETERS amount=\"0.9\" name=\"\xff\xfe\x01\"/>", false, kBefore},
        {"byte-order mark, then not UTF-8", bom + "<PARAMETERS amount=\"0.9\" n=\"\xc3\x28\"/>", false,
         kBefore},

        // Children: the root's attributes count, whatever the root holds.
        {"an extra child element",
         kDeclaration +
             "<PARAMETERS amount=\"0.25\">\r\n  <NOTE by=\"me\">for the podcast</NOTE>\r\n</PARAMETERS>\r\n",
         true, 0.25f},
        {"a child with a comment and character data",
         "<PARAMETERS amount=\"0.25\"><!-- mine --><NOTE><![CDATA[<b>loud</b>]]></NOTE></PARAMETERS>", true,
         0.25f},
        {"children four deep", "<PARAMETERS amount=\"0.25\"><a><b><c/></b></a></PARAMETERS>", true, 0.25f},
        {"a child's attribute is not the root's", "<PARAMETERS><P amount=\"0.9\"/></PARAMETERS>", true,
         kBefore},
        {"nested as deep as the guard allows",
         "<PARAMETERS amount=\"0.25\">" + repeated ("<a>", kDepth - 1) + repeated ("</a>", kDepth - 1) +
             "</PARAMETERS>",
         true, 0.25f},
        {"one level deeper than the guard allows",
         "<PARAMETERS amount=\"0.9\">" + repeated ("<a>", kDepth) + repeated ("</a>", kDepth) +
             "</PARAMETERS>",
         false, kBefore},
        {"nested deeper than any preset",
         "<PARAMETERS amount=\"0.9\">" + repeated ("<a>", 5000) + repeated ("</a>", 5000) + "</PARAMETERS>",
         false, kBefore},
        {"a document type", "<!DOCTYPE x [<!ENTITY e \"0.9\">]><PARAMETERS amount=\"&e;\"/>", false, kBefore},

        // Values: the leading number, 0 without one, clamped to 0..1; non-finite ones refused.
        {"number-less", withAmount ("loud"), true, 0.0f},
        {"empty", withAmount (""), true, 0.0f},
        {"number-led", withAmount ("0.75abc"), true, 0.75f},
        {"two numbers", withAmount ("0.2 0.3"), true, 0.2f},
        {"hexadecimal", withAmount ("0x10"), true, 0.0f},
        {"blanks around", withAmount (" 0.75 "), true, 0.75f},
        {"exponent", withAmount ("1e-1"), true, 0.1f},
        {"character reference", withAmount ("&#48;.9"), true, 0.9f},
        {"above 1", withAmount ("7"), true, 1.0f},
        {"below 0", withAmount ("-3"), true, 0.0f},
        {"nan", withAmount ("nan"), true, kBefore},
        {"infinity", withAmount ("inf"), true, kBefore},
        {"minus infinity", withAmount ("-inf"), true, kBefore},
        {"too large for a double", withAmount ("1e999"), true, kBefore},
        {"number-led nan", withAmount ("NaN1"), true, kBefore},

        // Size and shape.
        {"at the size cap", paddedTo (kCap), true, 0.25f},
        {"one byte over the size cap", paddedTo (kCap + 1), false, kBefore},
        {"empty file", "", false, kBefore},
        {"not XML", "amount=0.9", false, kBefore},
        {"unclosed", "<PARAMETERS amount=\"0.9\"", false, kBefore},
    };
    for (const auto& row : rows)
    {
        // All rows share one processor and one file name, so the amount is put back each time;
        // otherwise a refused row would show the value of the row before.
        ui_test::setNormalised (processor, "amount", kBefore);
        store.getFolder ().createDirectory ();
        // Written with an explicit length because the UTF-16 rows contain zero bytes, which would
        // end a C string early.
        store.getFolder ()
            .getChildFile ("file.preset")
            .replaceWithData (row.bytes.data (), row.bytes.size ());
        EXPECT_EQ (store.applyNamed ("file"), row.applied) << row.what;
        EXPECT_NEAR (ui_test::normalised (processor, "amount"), row.amount, 1e-6f) << row.what;
    }
}

TEST_F (PresetFileStoreTest, RefusesWhatIsNoRegularFile)
{
    ui_test::setNormalised (processor, "attack", 0.1f);
    EXPECT_FALSE (store.applyNamed ("missing"));

    // A folder, and a pipe that would block a plain open.
    store.getFolder ().getChildFile ("folder.preset").createDirectory ();
    EXPECT_FALSE (store.applyNamed ("folder"));
    // Creating folder.preset above also created the preset folder around it, which mkfifo needs.
    // The pipe has no writer, so an ordinary blocking open for reading would hang the test instead
    // of failing it.
    const auto pipe = store.getFolder ().getChildFile ("pipe.preset");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName ().toRawUTF8 (), 0600), 0);
    EXPECT_FALSE (store.applyNamed ("pipe"));
    EXPECT_NEAR (ui_test::normalised (processor, "attack"), 0.1f, 1e-6f);
}

TEST_F (PresetFileStoreTest, ANameOnlyEverNamesOneFileDirectlyInTheFolder)
{
    // One sample for each way out of the rule: no name at all, path separators of either kind, an
    // absolute path, and control characters.
    const char* refused[] = {"", "../escape", "a/b", "/abs", "a\\b", "line\nbreak", "tab\there"};
    for (const auto* name : refused)
    {
        // An empty File is how fileFor says no, and save must turn down the same names.
        EXPECT_EQ (store.fileFor (name), juce::File ()) << name;
        EXPECT_FALSE (store.save (name)) << name;
    }
    // These are the places where "../escape" and "/abs" would have ended up if they had been
    // resolved as paths.
    EXPECT_FALSE (docs.documents.getChildFile ("QuorrinTest/escape.preset").exists ());
    EXPECT_FALSE (juce::File ("/abs.preset").exists ());

    // Dots are harmless once the extension is added: ".." becomes the ordinary file name
    // "...preset". A typed extension is not removed at this level, so "x.preset" becomes
    // "x.preset.preset".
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
    // The two entries are Keep.preset and the Blocked.preset folder. Hidden files are left out of
    // this count, so the next check looks for them separately; the temporary file's name starts
    // with a dot.
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (
                   juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               2);
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);

    // A folder that refuses the temporary file (root writes into any folder).
    if (::geteuid () != 0)
    {
        ASSERT_EQ (::chmod (docs.presets ().getFullPathName ().toRawUTF8 (), 0555), 0);
        // Different values from the saved ones, so a write that got through would change the text
        // compared at the end.
        setAll (0.9f, 0.9f, 1.0f, 1.0f);
        EXPECT_FALSE (store.save ("Keep"));
        ::chmod (docs.presets ().getFullPathName ().toRawUTF8 (), 0755);
    }
    EXPECT_EQ (docs.presets ().getChildFile ("Keep.preset").loadFileAsString (), before);
}

TEST_F (PresetFileStoreTest, ANameTooLongToSaveIsShortenedInWholeCharacters)
{
    // The file system takes 255 bytes a name; saving first writes "." + name + "_temp" + up
    // to 8 hex digits + ".preset" beside the file, so a name keeps at most 234 bytes.
    ASSERT_EQ (::pathconf (docs.documents.getFullPathName ().toRawUTF8 (), _PC_NAME_MAX), 255);
    const auto repeat = [] (const char* utf8, int times)
    { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times); };
    struct Row
    {
        juce::String typed;
        juce::String kept;
    };
    // The limit is 255 - 1 - 5 - 8 - 7 = 234 bytes, and a character that would cross it is dropped
    // whole. With "a" and 3-byte characters, 77 of them make 1 + 231 = 232 bytes, while 78 would
    // make 235.
    const Row rows[] = {
        {repeat ("a", 234), repeat ("a", 234)}, // fits: unchanged
        {repeat ("a", 240), repeat ("a", 234)},
        {repeat ("a", 248), repeat ("a", 234)},               // its file would fit, its temporary file not
        {repeat ("\xc3\xa9", 120), repeat ("\xc3\xa9", 117)}, // "é", 2 bytes: 234
        {"a" + repeat ("\xe2\x82\xac", 80), "a" + repeat ("\xe2\x82\xac", 77)}, // "€", 3 bytes: 232
        {repeat ("\xf0\x9f\x8e\xb5", 60), repeat ("\xf0\x9f\x8e\xb5", 58)},     // a 4-byte note: 232
        {"Short", "Short"},
    };
    for (const auto& row : rows)
    {
        const auto kept = store.fitName (row.typed);
        EXPECT_EQ (kept, row.kept) << row.typed.getNumBytesAsUTF8 () << " bytes";
        // Saving each shortened name shows that the limit holds on the real file system, temporary
        // file included.
        EXPECT_TRUE (store.save (kept)) << kept.getNumBytesAsUTF8 () << " bytes";
        EXPECT_TRUE (store.fileFor (kept).existsAsFile ());
    }
    // save does not shorten by itself, so callers pass the name through fitName first. Here "." +
    // 248 + "_temp" + ".preset" is already 261 bytes before any hex digits.
    EXPECT_FALSE (store.save (repeat ("a", 248))) << "the temporary file's name is too long";
    EXPECT_EQ (docs.presets ().getNumberOfChildFiles (juce::File::findFiles, ".*"), 0)
        << "no temporary file left";
}
