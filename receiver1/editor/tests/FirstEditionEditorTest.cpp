/*
 * Exercises the first edition's editor against a live processor: layout, receiver selector, sync
 * key, lookahead box, meter, presets, typed values, pictures and opening while audio runs. Most
 * tests build a FirstEditionEditor, change a parameter or a control, then read the other side
 * back. Changes that travel through the message queue are awaited with pumpUntil, while the meter
 * and the sync key are refreshed by calling runDisplayTick directly. The preset tests share one
 * folder on disk and delete it when they finish, because the layout test expects a preset menu
 * that holds nothing but Default.
 */
#include "EditorPicture.h"
#include "LookaheadBoxTransport.h"
#include "MessageQueuePump.h"
#include "ProcessorTestSupport.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver1Artwork.h"
#include "Receiver1Edition.h"
#include "Receiver1EditorLayout.h"
#include "TypedTextCases.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

using receiver1::CustomLookAndFeel;
using receiver1::QuorrinReceiverProcessorEditor;

namespace
{
using ui_test::pumpUntil;
namespace layout = Receiver1EditorLayout;

// Converts a layout table entry to the integer rectangle that getBounds returns, so the two can be
// compared exactly.
juce::Rectangle<int> at (LayoutRect place)
{
    return place.as<juce::Rectangle<int>> ();
}

// Declaration order matters here: the receiver owns the processor, the reference is taken from it,
// and the editor is created from that reference. Reordering the members would use one before it
// exists.
struct FirstEditionEditor
{
    receiver2_test::Receiver receiver{receiver1::edition ()};
    QuorrinReceiverAudioProcessor& processor = *receiver.processor;
    // createEditor hands ownership to the caller, and the cast gives the tests the concrete editor
    // type with its accessors.
    std::unique_ptr<QuorrinReceiverProcessorEditor> editor{
        dynamic_cast<QuorrinReceiverProcessorEditor*> (processor.createEditor ())};

    ~FirstEditionEditor ()
    {
        // The processor is told while the editor still exists, as JUCE requires before an editor
        // is destroyed. The reset then removes the editor before the receiver whose processor it
        // uses.
        processor.editorBeingDeleted (editor.get ());
        editor.reset ();
    }
};

// The tests write preset files here directly and also expect the editor's own saves to land here,
// so this path has to match the one the editor uses.
juce::File presetFolder ()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("QuorrinReceive/Presets");
}
} // namespace

TEST (FirstEditionEditor, LaysOutEveryControlAt1000By600)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    ASSERT_EQ (e.getWidth (), 1000);
    ASSERT_EQ (e.getHeight (), 600);
    EXPECT_FALSE (e.isResizable ());

    // Pairs a control's name, as findControl looks it up, with its place in the layout table.
    struct Row
    {
        const char* name;
        LayoutRect bounds;
    };
    const Row rows[] = {{"Attack", layout::attackKnob},         {"Release", layout::releaseKnob},
                        {"Threshold", layout::thresholdSlider}, {"Amount", layout::amountKnob},
                        {"Sync", layout::syncButton},           {"Lookahead", layout::lookaheadBox}};
    for (const auto& row : rows)
    {
        auto* c = e.findControl (row.name);
        // Stops here on a missing control, because the next line dereferences the pointer. The
        // streamed name tells which row failed.
        ASSERT_NE (c, nullptr) << row.name;
        EXPECT_EQ (c->getBounds (), at (row.bounds)) << row.name;
    }
    EXPECT_EQ (e.getSelector ().getBounds (), at (layout::receiverSelector));
    EXPECT_EQ (e.getVUMeter ().getBounds (), at (layout::vuMeter));
    EXPECT_EQ (e.getPresetBox ().getBounds (), at (layout::presetBox));
    EXPECT_EQ (e.getSaveButton ().getBounds (), at (layout::saveButton));
    EXPECT_EQ (e.getManualLink ().getBounds (), at (layout::manualLink));
    EXPECT_EQ (e.getPresetBox ().getTextWhenNothingSelected (), "Select Preset");
    EXPECT_EQ (e.getPresetBox ().getNumItems (), 1) << "only Default: no separator, no save item";
    // Compares only the last part of the address, slash included, so the test does not depend on
    // the host or the folders before it.
    EXPECT_EQ (
        QuorrinReceiverProcessorEditor::manualURL ().toString (false).fromLastOccurrenceOf ("/", true, false),
        "/manual");
}

TEST (FirstEditionEditor, SelectorShowsAndSetsTheReceiverNumber)
{
    FirstEditionEditor f;
    // The receiver value is a zero-based index, the same one that button() takes, so 2.0 must
    // light button (2), the third one.
    receiver2_test::setReal (f.processor, "receiver", 2.0f);
    ASSERT_TRUE (pumpUntil ([&] { return f.editor->getSelector ().button (2).getToggleState (); }));

    // triggerClick posts the click to the message queue instead of running it at once, so the
    // parameter changes only while messages are pumped.
    f.editor->getSelector ().button (1).triggerClick ();
    ASSERT_TRUE (pumpUntil ([&] { return receiver2_test::getReal (f.processor, "receiver") == 1.0f; }));
    // Choosing one receiver must also put out the button lit before, which may happen later than
    // the parameter change and so gets its own wait.
    EXPECT_TRUE (pumpUntil ([&] { return !f.editor->getSelector ().button (2).getToggleState (); }));
}

// The sync key shows the joined look only while another first-edition Receiver with sync on
// plays in step with this one: alone, or beside one with sync off, it shows the plain "on" look.
// One that leaves stops counting once its last stamp in the shared record is out of step.
TEST (FirstEditionEditor, SyncKeyIsJoinedOnlyWhileAnotherFirstEditionReceiverSyncsWithIt)
{
    FirstEditionEditor f;
    auto* key = dynamic_cast<juce::ToggleButton*> (f.editor->findControl ("Sync"));
    ASSERT_NE (key, nullptr);
    // The order counts: the audio block and sync tick bring the sync state up to date, the display
    // tick carries it to the key, and only then does the image name reflect it.
    auto shown = [&]
    {
        receiver2_test::blockAndSyncTick (f.receiver);
        f.editor->runDisplayTick ();
        return CustomLookAndFeel::toggleImageName (*key);
    };

    receiver2_test::playWithSyncOn (f.receiver);
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_EQ (shown (), "SyncButtonACT_png") << "alone, tick " << tick;

    // Sync is off by default, so this second receiver runs but does not take part. It stays alive
    // to the end of the test, so the later checks also run beside it.
    receiver2_test::Receiver syncOff{receiver1::edition ()};
    receiver2_test::prepare (*syncOff.processor, 48000.0, 512);
    receiver2_test::blockAndSyncTick (syncOff);
    EXPECT_EQ (shown (), "SyncButtonACT_png") << "beside one with sync off";

    {
        // Lives only inside this scope, so that its destruction is what the check after the block
        // observes.
        receiver2_test::Receiver other (receiver1::edition ());
        receiver2_test::playWithSyncOn (other);
        EXPECT_EQ (shown (), "SyncParamsOn_png");
    }
    // Moves the test clock instead of sleeping, which makes the departed receiver's last stamp old
    // at once.
    receiver2_test::TestClocks::advance (2101);
    EXPECT_EQ (shown (), "SyncButtonACT_png") << "the other was removed";
}

TEST (FirstEditionEditor, LookaheadBoxFollowsTheHostsTransportWhileItsBlocksKeepComing)
{
    FirstEditionEditor f;
    editor_test::expectLookaheadBoxFollowsTheTransport (*f.editor, f.receiver);
}

TEST (FirstEditionEditor, MeterShowsTheMeasuredReductionAndNothingWhileBypassed)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    SharedAudioBusManager send;
    receiver2_test::prepare (f.processor, 48000, 512);
    // 60 blocks of 512 are 30720 samples. The default 70 ms attack takes about 19626 samples for a
    // full swing at 48 kHz, so the default 15 dB amount is reached with room to spare before the
    // reading is checked.
    for (int b = 0; b < 60; ++b)
    {
        send.publish (f.receiver.playHead.position, 512, 1.0f, 1.0f, 0);
        f.receiver.block (512, 0.5f);
    }
    ASSERT_GT (f.processor.getGainReductionDb (), 10.0f);
    e.runDisplayTick ();
    // The meter's frames run downwards: more reduction shows a lower frame, and no reduction shows
    // the last one, kNumFrames - 1.
    const int ducked = e.getVUMeter ().getCurrentFrame ();
    EXPECT_LT (ducked, 80);

    receiver2_test::setReal (f.processor, "bypass", 1.0f);
    // No block is processed between setting bypass and this tick, so the meter has to return to
    // rest without waiting for more audio.
    e.runDisplayTick ();
    EXPECT_EQ (e.getVUMeter ().getCurrentFrame (), VUMeter::kNumFrames - 1);
}

TEST (FirstEditionEditor, PresetsHoldFiveValuesAndAReceiverIIPresetChangesOnlyThose)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    presetFolder ().createDirectory ();
    // Written by Receiver II: nine attributes, the carve ones unknown here.
    presetFolder ()
        .getChildFile ("Plus.preset")
        .replaceWithText (
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PARAMETERS attack=\"1.0\" release=\"0.0\" "
            "amount=\"1.0\" threshold=\"0.0\" eq_carve=\"1.0\" carve_freq=\"0.5\" carve_depth=\"nan\" "
            "carve_width=\"0.5\" lookahead=\"0.6\"/>\r\n");
    // Set to something other than its default, so that a preset load that touched the receiver
    // choice would show.
    receiver2_test::setReal (f.processor, "receiver", 3.0f);
    // The file was written behind the editor's back, so the list has to be read again before the
    // menu can offer it.
    e.loadPresetList ();
    ASSERT_EQ (e.getPresetBox ().getNumItems (), 2);
    // The synchronous notification runs the load before setText returns, so the values can be read
    // on the next line without pumping.
    e.getPresetBox ().setText ("Plus", juce::sendNotificationSync);
    // Preset attributes hold positions from 0 to 1 within each range, not plain units: attack 1.0
    // is the top of 5 to 1000, release 0.0 the bottom of 50 to 2000, and lookahead 0.6 of 0 to 5
    // gives 3.
    EXPECT_EQ (receiver2_test::getReal (f.processor, "attack"), 1000.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "release"), 50.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "amount"), 40.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "threshold"), -50.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "lookahead"), 3.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "receiver"), 3.0f);
    // The carve attributes, among them a value that is not a number, are passed over and add no
    // parameters.
    EXPECT_EQ (f.processor.getParameters ().size (), 8);

    e.savePreset ("Mine");
    auto saved = juce::parseXML (presetFolder ().getChildFile ("Mine.preset"));
    ASSERT_NE (saved, nullptr);
    // Saving writes only this edition's five values. The receiver choice, the sync switch and
    // bypass stay out of the file, which is why loading a preset leaves them alone.
    EXPECT_EQ (saved->getNumAttributes (), 5);
    EXPECT_EQ (saved->getAttributeName (4), "lookahead");

    // "Default" resets the five and nothing else.
    receiver2_test::setReal (f.processor, "bypass", 1.0f);
    // Bypass was switched on just before and the receiver is still 3, so both would give away a
    // reset that went beyond the preset values.
    e.getPresetBox ().setText ("Default", juce::sendNotificationSync);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "attack"), 70.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "lookahead"), 0.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "bypass"), 1.0f);
    EXPECT_EQ (receiver2_test::getReal (f.processor, "receiver"), 3.0f);
    presetFolder ().deleteRecursively ();
}

TEST (FirstEditionEditor, PresetNamesKeepTheirDotsAndALongOneIsShortenedInTheMenu)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    // Only the name of the chosen file counts: the folder given here is replaced by the preset
    // folder. The \".2\" belongs to the name and must not be taken for an extension to strip.
    e.getPresetMenu ().saveChosenFile (juce::File ("/elsewhere/Mix v1.2"));
    EXPECT_TRUE (presetFolder ().getChildFile ("Mix v1.2.preset").existsAsFile ());

    const auto longName = juce::String::repeatedString ("Music bed ", 24); // 240 characters
    // Written straight to disk, because saving through the menu would shorten a name of this
    // length. With \".preset\" it comes to 247 characters, which still fits the 255 that common
    // file systems allow.
    ASSERT_TRUE (presetFolder ().getChildFile (longName + ".preset").appendText ("<PARAMETERS/>"));
    e.loadPresetList ();
    juce::StringArray items;
    for (int i = 0; i < e.getPresetBox ().getNumItems (); ++i)
        items.add (e.getPresetBox ().getItemText (i));
    // Sorting takes the menu's own order out of the comparison, so only the set of names is
    // checked. The long name must be present in full, as shortening is left to the drawing.
    items.sort (false);
    EXPECT_EQ (items.joinIntoString ("|"), "Default|Mix v1.2|" + longName);

    {
        // Keeps the menu open inside the editor for as long as this object lives, so the window
        // can be measured and painted with it.
        ui_test::MenuInside open (e.getPresetBox (), e);
        ASSERT_NE (open.window (), nullptr);
        EXPECT_GE (open.window ()->getWidth (), e.getPresetBox ().getWidth ());
        EXPECT_LE (open.window ()->getWidth (), CustomLookAndFeel::kMaxMenuItemWidth + 16);
        // For a person to look at, beside Receiver II's.
        juce::Image picture (juce::Image::ARGB, e.getWidth (), e.getHeight (), true);
        {
            // The drawing context ends with this inner scope, so the drawing is finished before
            // the picture is clipped and written.
            juce::Graphics g (picture);
            e.paintEntireComponent (g, true);
        }
        EXPECT_TRUE (ui_test::writeEditorPicture (
            picture.getClippedImage (
                open.window ()->getBounds ().expanded (10).getIntersection (e.getLocalBounds ())),
            juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver1-long-preset-menu.png")));
    }

    // The row is drawn by the rule every editor's menus share: the longest start of the name
    // that fits, then "…", where the edge used to cut it.
    auto& look = dynamic_cast<CustomLookAndFeel&> (e.getPresetBox ().getLookAndFeel ());
    const juce::Rectangle<int> row (0, 0, CustomLookAndFeel::kMaxMenuItemWidth, 22);
    // Paints on a fresh image over the menu's own background. Both rows go through it, so a
    // differing pixel can come only from how the text was drawn.
    auto draw = [&] (const std::function<void (juce::Graphics&)>& paint)
    {
        juce::Image image (juce::Image::ARGB, row.getWidth (), row.getHeight (), true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, row.getWidth (), row.getHeight ());
        paint (g);
        return image;
    };
    const auto drawn = draw (
        [&] (juce::Graphics& g) {
            // The flags describe a plain row: no separator, active, not highlighted, not ticked
            // and without a submenu.
            look.drawPopupMenuItem (g, row, false, true, false, false, false, longName, {}, nullptr, nullptr);
        });
    const auto font = look.montserrat (12.0f);
    // The 8 pixels are the 4 left free on each side of the row, matching the x position of 4 used
    // for the expected drawing below.
    const auto fitted =
        FlatFilmStripLook::fitRowText (longName, font, static_cast<float> (row.getWidth () - 8));
    EXPECT_TRUE (fitted.endsWith (juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"))));
    const auto expected = draw (
        [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            // One line and a minimum scale of 1.0 keep JUCE from wrapping, squeezing or shortening
            // the text again, so exactly the fitted string is drawn.
            g.drawFittedText (fitted, 4, 0, row.getWidth () - 8, row.getHeight (),
                              juce::Justification::centredLeft, 1, 1.0f);
        });
    // Counts pixels instead of asserting on each one, so a mismatch gives a single failure that
    // shows how large it is.
    int differing = 0;
    for (int y = 0; y < row.getHeight (); ++y)
        for (int x = 0; x < row.getWidth (); ++x)
            differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    presetFolder ().deleteRecursively ();
}

// The first edition shares the folder and the rule: "Default" cannot be saved, and a file of
// that name lists as "Default.preset" and loads what it holds.
TEST (FirstEditionEditor, ADefaultPresetFileLoadsWhatItHoldsAndTheNameIsRefusedWhenSaving)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    juce::StringArray refusals;
    // Collects the refusal messages, so the test can count how often the user would have been
    // told.
    e.getPresetMenu ().tellRefused = [&refusals] (const juce::String& why) { refusals.add (why); };

    receiver2_test::setReal (f.processor, "attack", 100.0f);
    e.getPresetMenu ().saveChosenFile (presetFolder ().getChildFile ("Default"));
    EXPECT_EQ (refusals.size (), 1);
    EXPECT_FALSE (presetFolder ().getChildFile ("Default.preset").exists ());

    // A preset cannot be saved as Default, so one is saved under another name and renamed on disk
    // to get such a file.
    e.savePreset ("Older");
    ASSERT_TRUE (presetFolder ()
                     .getChildFile ("Older.preset")
                     .moveFileTo (presetFolder ().getChildFile ("Default.preset")));
    e.loadPresetList ();
    ASSERT_EQ (e.getPresetBox ().getNumItems (), 2);
    EXPECT_EQ (e.getPresetBox ().getItemText (1), "Default.preset");

    // Moves attack away from the stored 100, so that the value read after loading can only have
    // come from the file.
    receiver2_test::setReal (f.processor, "attack", 5.0f);
    e.getPresetBox ().setText ("Default.preset", juce::sendNotificationSync);
    EXPECT_NEAR (receiver2_test::getReal (f.processor, "attack"), 100.0f, 1e-3f);
    // The built-in entry must still reset attack to 70 although a file of the same name lies
    // beside it, so the two menu rows have to stay distinct.
    e.getPresetBox ().setText ("Default", juce::sendNotificationSync);
    EXPECT_NEAR (receiver2_test::getReal (f.processor, "attack"), 70.0f, 1e-3f);
    presetFolder ().deleteRecursively ();
}

TEST (FirstEditionEditor, ANameTooLongToSaveIsSavedShortened)
{
    FirstEditionEditor f;
    // 23 repeats of 10 characters and 4 more make 234. The 6 characters added on the next line
    // bring the request to 240, and the saved name must be exactly the first 234.
    const auto kept = juce::String::repeatedString ("Music bed ", 23) + "Musi"; // 234 bytes
    f.editor->getPresetMenu ().saveChosenFile (juce::File ("/elsewhere/" + kept + "c bed "));
    EXPECT_TRUE (presetFolder ().getChildFile (kept + ".preset").existsAsFile ());
    // Item 0 is the built-in Default. The shortened name shows up without an explicit
    // loadPresetList, so saving has to refresh the menu itself.
    EXPECT_EQ (f.editor->getPresetBox ().getItemText (1), kept);
    presetFolder ().deleteRecursively ();
}

TEST (FirstEditionEditor, EveryValueBoxTakesANumberAndLeavesTheValueForTextThatIsNone)
{
    FirstEditionEditor f;
    // Finds a control by name as a slider. The result is null if the name is unknown or the
    // control is of another type.
    auto box = [&f] (const char* name) { return dynamic_cast<juce::Slider*> (f.editor->findControl (name)); };
    using typed_text::Reads;
    // Each row ties a slider to the parameter its text box must change, and states that the box
    // reads plain numbers.
    typed_text::typeEveryText (f.processor.apvts, {{box ("Attack"), "attack", Reads::number},
                                                   {box ("Release"), "release", Reads::number},
                                                   {box ("Amount"), "amount", Reads::number},
                                                   {box ("Threshold"), "threshold", Reads::number}});
}

TEST (FirstEditionEditor, TypingAThresholdKeepsTheWholeEntryInViewAndTheSliderComesBackAfter)
{
    FirstEditionEditor f;
    auto& e = *f.editor;
    auto* slider = dynamic_cast<juce::Slider*> (e.findControl ("Threshold"));
    ASSERT_NE (slider, nullptr);
    auto* box = ui_test::textBoxOf (*slider);
    ASSERT_NE (box, nullptr);
    // Taken in the editor's coordinates, so it stays comparable when the slider or its text box is
    // moved or resized during typing.
    const auto restingBox = e.getLocalArea (box, box->getLocalBounds ());
    // Taken before any typing, with the threshold at its default of -35. The last check sets that
    // value again and compares with this picture.
    const auto atRest = e.createComponentSnapshot (e.getLocalBounds ());

    // Beyond the dozen characters the 70-pixel box holds, typed key by key.
    for (const juce::String typed : {"-12.3456789 dB", "-5"})
    {
        auto* typing = ui_test::openTextBox (*slider);
        ASSERT_NE (typing, nullptr);
        // With everything selected, the first character typed replaces the old value instead of
        // being added to it.
        typing->selectAll ();
        for (const auto c : typed)
            typing->insertTextAtCaret (juce::String::charToString (c));

        // Nothing of the editor is cut off by its parents, and its text is not scrolled: it
        // begins where an empty editor's caret stands and ends inside the editor.
        const auto shown = ui_test::shownArea (*typing, e);
        // The visible part and the full area must agree. If a parent clipped the text box, the
        // visible part would be smaller.
        EXPECT_EQ (shown, e.getLocalArea (typing, typing->getLocalBounds ())) << typed;
        const auto text = typing->getTextBounds ({0, typing->getTotalNumChars ()}).getBounds ();
        EXPECT_EQ (text.getX (), typing->getBorder ().getLeft () + typing->getLeftIndent ()) << typed;
        EXPECT_LE (text.getRight (), typing->getWidth () - typing->getBorder ().getRight ()) << typed;
        // The box has to grow evenly to both sides: its centre and its top stay where the resting
        // box has them, whatever the width.
        EXPECT_EQ (shown.getCentreX (), restingBox.getCentreX ()) << typed;
        EXPECT_EQ (shown.getY (), restingBox.getY ()) << typed;
        // The short entry comes second on purpose: it must fit the resting box exactly, so a width
        // left over from the long entry would fail here.
        if (typed == "-5")
            EXPECT_EQ (shown, restingBox);
        else
            EXPECT_GT (shown.getWidth (), restingBox.getWidth ()) << typed;
        // Passing true discards the typed text, so the loop leaves the threshold unchanged and
        // tests only the size while typing and the return afterwards.
        slider->hideTextBox (true);
        EXPECT_EQ (slider->getBounds (), at (layout::thresholdSlider)) << typed;
    }

    // Return takes the long entry, snapped to the parameter's 1 dB steps.
    ASSERT_TRUE (ui_test::typeInto (*slider, "-12.3456789 dB"));
    EXPECT_FLOAT_EQ (receiver2_test::getReal (f.processor, "threshold"), -12.0f);
    EXPECT_EQ (slider->getBounds (), at (layout::thresholdSlider));
    receiver2_test::setReal (f.processor, "threshold", -35.0f);
    // A share of exactly 0.0 means that no pixel of the editor differs from the picture taken at
    // rest, so the typing left no trace.
    EXPECT_EQ (
        ui_test::changedShare (e.createComponentSnapshot (e.getLocalBounds ()), atRest, e.getLocalBounds ()),
        0.0);
}

TEST (FirstEditionLook, PicksFramesAndImagesByNameAndPosition)
{
    struct KnobRow
    {
        const char* name;
        float position;
        int frame;
    };
    // Frames count from 1. Attack and Release spread 128 frames evenly, so 0.1 gives 12.8 and
    // shows 13. Amount has 256 and is not even: 0.1 shows 22 where an even spread would give about
    // 26. A name without a knob image gives -1.
    const KnobRow knobs[] = {{"Amount", 0.0f, 1},   {"Amount", 0.5f, 125},  {"Amount", 1.0f, 256},
                             {"Amount", 0.1f, 22},  {"Attack", 0.5f, 64},   {"Attack", 1.0f, 128},
                             {"Release", 0.1f, 13}, {"Release", 1.0f, 128}, {"Knob", 0.5f, -1}};
    for (const auto& k : knobs)
        EXPECT_EQ (CustomLookAndFeel::knobFrameFor (k.name, k.position), k.frame)
            << k.name << " " << k.position;

    // The position is cut down, not rounded: 0.999 still shows frame 127, and the last frame is
    // kept for the very top.
    EXPECT_EQ (CustomLookAndFeel::thresholdFrameFor (0.999), 127);
    EXPECT_EQ (CustomLookAndFeel::thresholdFrameFor (1.0), 128);
    EXPECT_EQ (CustomLookAndFeel::thresholdFrameFor (0.5), 64);
    // Both areas are centred across the 80-pixel width: 27 + 13 and 5 + 35 both give 40.
    EXPECT_EQ (CustomLookAndFeel::thresholdScaleArea (0, 12, 80, {25, 305}),
               juce::Rectangle<int> (27, 45, 26, 186));
    EXPECT_EQ (CustomLookAndFeel::thresholdFrameArea (0, 12, 80, {57, 205}),
               juce::Rectangle<int> (5, 12, 70, 255));

    juce::ToggleButton sync ("Sync"), pad ("Receiver2"), bypass ("BYPASS");
    EXPECT_EQ (CustomLookAndFeel::toggleImageName (sync), "SyncParamsOff_png");
    sync.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (CustomLookAndFeel::toggleImageName (sync), "SyncButtonACT_png");
    // The joined look needs this property as well as the toggle state. It is the same key that the
    // sync test above reads through the editor.
    sync.getProperties ().set ("psyncJoined", true);
    EXPECT_EQ (CustomLookAndFeel::toggleImageName (sync), "SyncParamsOn_png");
    pad.setName ("Receiver2");
    pad.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (CustomLookAndFeel::toggleImageName (pad), "recButtonOn_png");
    EXPECT_EQ (CustomLookAndFeel::toggleImageName (bypass), "switchButtonOff_png");
}

// The editor with default settings, drawn headless, written for a person to look at: into the
// build tree, and also to QUORRIN_PICTURE_OUT when set (docs/images/receiver1-editor.png).
TEST (FirstEditionEditorPicture, DrawsTheBackgroundAndEveryControl)
{
#if !QUORRIN_RECEIVER1_HAS_ARTWORK
    // The artwork set is then empty, so there would be no background to load and compare with.
    // GTEST_SKIP also leaves the test at this point.
    GTEST_SKIP () << "built without the artwork";
#endif
    FirstEditionEditor f;
    auto& e = *f.editor;
    receiver2_test::setReal (f.processor, "receiver", 1.0f);
    pumpUntil ([&] { return e.getSelector ().button (1).getToggleState (); });
    juce::Image picture (juce::Image::ARGB, e.getWidth (), e.getHeight (), true);
    {
        juce::Graphics g (picture);
        e.paintEntireComponent (g, false);
    }
    // Scaled to the editor's size, so that a pixel in the painted picture and the same pixel here
    // show the same spot.
    const auto background =
        receiver1Artwork ().loadImage ("quorrinBGv2_png").rescaled (layout::width, layout::height);
    ASSERT_TRUE (background.isValid ());
    // A spot where the background must show through unchanged, which proves that it was painted at
    // the right scale before the controls are judged against it.
    EXPECT_EQ (picture.getPixelAt (500, 20), background.getPixelAt (500, 20));

    // The knobs' and the threshold's images without their value boxes; the selector's buttons.
    const auto withoutValueBox = [] (LayoutRect place, int height) { return at (place).withHeight (height); };
    const auto selector = at (layout::receiverSelector);
    const std::pair<const char*, juce::Rectangle<int>> areas[] = {
        {"attack knob", withoutValueBox (layout::attackKnob, 111)},
        {"release knob", withoutValueBox (layout::releaseKnob, 111)},
        {"amount knob", withoutValueBox (layout::amountKnob, 238)},
        {"threshold", withoutValueBox (layout::thresholdSlider, 255)},
        {"selector", {selector.getX () + 4, selector.getY () + 24, 240, 32}},
        {"meter", at (layout::vuMeter)},
        {"bypass", at (layout::bypassButton)},
        {"sync", at (layout::syncButton)},
        {"save", at (layout::saveButton)},
        // Where the README's picture shows the bypass key: the table keeps it there.
        {"bypass where it has always been", {808, 464, 50, 46}}};
    for (const auto& [what, area] : areas)
        EXPECT_GT (ui_test::changedShare (picture, background, area), 0.2) << what;

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver1-editor.png")));
}

TEST (FirstEditionEditor, OpensAndClosesWhileAudioRunsAndTheHostAutomatesTheReceiver)
{
    receiver2_test::Receiver receiver{receiver1::edition ()};
    // Stays alive over all rounds while editors come and go. It must outlast the audio thread,
    // which calls it without a break.
    auto& processor = *receiver.processor;
    receiver2_test::prepare (processor, 48000.0, 256);
    auto* choice = processor.apvts.getParameter ("receiver");

    // A host's audio thread: blocks, and automation of "receiver" when the test asks.
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // A mailbox with one slot from the test to the audio thread: -1 means empty, and 0 to 3 asks
    // for that receiver.
    std::atomic<int> automateTo{-1};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (!stop.load ())
            {
                // processBlock works in place on this buffer, so it is emptied before each call.
                buffer.clear ();
                processor.processBlock (buffer, midi);
                blocks.fetch_add (1);
                // The exchange takes the request and empties the slot in one step, so each request
                // is applied once. Dividing by 3 turns the index into the 0 to 1 position that the
                // host interface expects: 2 becomes about 0.667.
                if (const int index = automateTo.exchange (-1); index >= 0)
                    choice->setValueNotifyingHost (static_cast<float> (index) / 3.0f);
            }
        });

    for (int round = 0; round < 6; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded ());
        auto* firstEditor = dynamic_cast<QuorrinReceiverProcessorEditor*> (editor.get ());
        ASSERT_NE (firstEditor, nullptr);
        const int atOpen = blocks.load ();
        // Lets more than 120 further blocks run with the editor open, so the two threads really
        // overlap in every round.
        ASSERT_TRUE (pumpUntil ([&] { return blocks.load () > atOpen + 120; }));
        // Automation from the audio thread lights its button on the message thread.
        const int index = (round + 1) % 4;
        automateTo.store (index);
        // First waits until the audio thread has taken the request, then for the button, so a
        // failure shows which half got stuck.
        ASSERT_TRUE (pumpUntil ([&] { return automateTo.load () < 0; }));
        ASSERT_TRUE (
            pumpUntil ([&] { return firstEditor->getSelector ().button (index).getToggleState (); }));
        // Must come before the editor is freed at the end of the round. Audio keeps running
        // meanwhile, so closing is tested under load too.
        processor.editorBeingDeleted (editor.get ());
    }
    // The flag has to be set before joining, as the thread's loop ends on nothing else. After the
    // join, the locals it captured can go out of scope.
    stop.store (true);
    audio.join ();
}
