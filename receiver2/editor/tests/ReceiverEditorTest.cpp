/*
 * Checks the receiver editor's controls: where they lie, what they show after a display tick,
 * which artwork they ask for and what typed text does to their parameters. Many tests set a
 * parameter or a meter value on the processor, call runDisplayTick by hand and read the control;
 * the tick's result tells whether something had to be repainted. Tests that depend on the age of a
 * stamp move TestClocks instead of waiting. The update notice lives in static UsagePing state,
 * which its test has to put back.
 */
#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "LookaheadBoxTransport.h"
#include "Receiver2Edition.h"
#include "Receiver2EditorLayout.h"
#include "TypedTextCases.h"
#include "UsagePing.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using editor_test::EditorFixture;
using editor_test::RecordedArtwork;
using receiver2_test::setReal;
using receiver2_test::TestClocks;
namespace layout = Receiver2EditorLayout;

namespace
{
struct ReceiverEditorTest : ::testing::Test, EditorFixture
{
    QuorrinReceiverProcessorEditor& ed () { return *editor; }
    // The processor hands out its ducking stage as const. The cast lets a test store meter
    // readings directly, with no audio that would produce them.
    DuckingProcessor& ducking () { return const_cast<DuckingProcessor&> (processor ().getDucking ()); }
};
} // namespace

TEST_F (ReceiverEditorTest, LaysItsControlsOutInTheFixedWindow)
{
    EXPECT_EQ (ed ().getBounds (), juce::Rectangle<int> (0, 0, 800, 600));
    EXPECT_FALSE (ed ().isResizable ());

    struct Row
    {
        const char* name;
        // Tells apart controls that share a name: SmallKnob 0 is the attack and SmallKnob 1 the
        // release.
        int index;
        LayoutRect bounds;
    };
    const Row rows[] = {{"SyncButton", 0, layout::syncButton},    {"BypassButton", 0, layout::bypassButton},
                        {"ReceiveKnob", 0, layout::receiverKnob}, {"Threshold", 0, layout::thresholdSlider},
                        {"SmallKnob", 0, layout::attackKnob},     {"SmallKnob", 1, layout::releaseKnob},
                        {"MeterSwitch", 0, layout::meterSwitch},  {"BigKnob", 0, layout::amountKnob},
                        {"Lookahead", 0, layout::lookaheadBox},   {"CarveButton", 0, layout::carveButton},
                        {"CarveKnob", 0, layout::carveFreqKnob},  {"CarveKnob", 1, layout::carveDepthKnob},
                        {"CarveKnob", 2, layout::carveWidthKnob}};
    for (const auto& row : rows)
    {
        auto* control = ed ().findControl (row.name, row.index);
        // Stops at a missing control, since the next line reads its bounds through the pointer.
        ASSERT_NE (control, nullptr) << row.name;
        EXPECT_EQ (control->getBounds (), row.bounds.as<juce::Rectangle<int>> ())
            << row.name << " " << row.index;
    }
    EXPECT_EQ (ed ().getPresetBox ().getBounds (), layout::presetBox.as<juce::Rectangle<int>> ());
    EXPECT_EQ (ed ().getVUMeter ().getBounds (), layout::vuMeter.as<juce::Rectangle<int>> ());
    EXPECT_EQ (ed ().getSidechainMeter ().getBounds (), layout::sidechainMeter.as<juce::Rectangle<int>> ());
    EXPECT_EQ (ed ().getManualLink ().getBounds (), layout::manualLink.as<juce::Rectangle<int>> ());
    EXPECT_EQ (ed ().getUpdateLink ().getBounds (), layout::updateLink.as<juce::Rectangle<int>> ());

    // The threshold slider lies over the sidechain meter: back to front.
    EXPECT_LT (ed ().getIndexOfChildComponent (&ed ().getSidechainMeter ()),
               ed ().getIndexOfChildComponent (ed ().findControl ("Threshold")));
    EXPECT_EQ (ed ().getPresetBox ().getTextWhenNothingSelected (), "MENU");
    EXPECT_EQ (ed ().getLookaheadBox ().getNumItems (), 6);
}

TEST_F (ReceiverEditorTest, LookaheadBoxIsDisabledWhileBlocksRunAndColouredWhileSendsLag)
{
    auto& box = ed ().getLookaheadBox ();
    EXPECT_TRUE (box.isEnabled ()) << "never ran a block";
    EXPECT_EQ (box.getAlpha (), 1.0f);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white) << "lookahead off";

    receiver2_test::prepare (processor (), 48000.0, 512);
    receiver.block (512);
    // The block above has just left its stamp in the transport, so this tick sees audio running
    // and greys the box out.
    EXPECT_TRUE (ed ().runDisplayTick ());
    EXPECT_FALSE (box.isEnabled ());
    EXPECT_EQ (box.getAlpha (), 0.4f);

    // 249 ms after the block's stamp (the block itself moved the clocks on).
    TestClocks::advance (static_cast<std::int64_t> (processor ().getTransport ().lastBlockMs ()) + 249 -
                         static_cast<std::int64_t> (TestClocks::counterMs.load ()));
    // The advance above aims at an age and not at a fixed step. With a stamp of 1000 and a counter
    // already at 1010 it moves 1000 + 249 - 1010 = 239 ms, which leaves the stamp 249 ms old.
    EXPECT_FALSE (ed ().runDisplayTick ()) << "nothing changed: nothing repainted";
    EXPECT_FALSE (box.isEnabled ());
    // One more millisecond makes the stamp 250 ms old, the age at which the box counts the blocks
    // as stopped and can be used again.
    TestClocks::advance (1);
    EXPECT_TRUE (ed ().runDisplayTick ());
    EXPECT_TRUE (box.isEnabled ());
    EXPECT_EQ (box.getAlpha (), 1.0f);

    // A lookahead that no Send has been seen to follow yet.
    setReal (processor (), "lookahead", 2);
    // The selection follows the parameter without a tick; the text colour changes only with the
    // tick below.
    EXPECT_EQ (box.getSelectedItemIndex (), 2);
    EXPECT_TRUE (ed ().runDisplayTick ());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId),
               juce::Colour (QuorrinReceiverProcessorEditor::kLookaheadPendingColour));
    // With the lookahead off there is nothing left for a Send to follow, so the next tick takes
    // the colour back to white.
    setReal (processor (), "lookahead", 0);
    EXPECT_TRUE (ed ().runDisplayTick ());
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colours::white);
}

// The sync key shows the joined look only while another Receiver II with sync on plays in
// step with this one: alone, or beside one with sync off, it shows the plain "on" look. One
// that leaves stops counting once its last stamp in the shared record is out of step.
TEST_F (ReceiverEditorTest, SyncKeyIsJoinedOnlyWhileAnotherReceiverIISyncsWithIt)
{
    // Ages every stamp made so far. The receiver under test runs a new block in shown() right
    // after this, so only the stamps of the others stay old.
    const auto outOfStep = [] { TestClocks::advance (2101); };
    auto* key = dynamic_cast<juce::ToggleButton*> (ed ().findControl ("SyncButton"));
    ASSERT_NE (key, nullptr);
    // Runs one whole round and returns the image name the look picks for the key. The block and
    // sync tick come first, so that the display tick works from the current sync state.
    auto shown = [&]
    {
        receiver2_test::blockAndSyncTick (receiver);
        ed ().runDisplayTick ();
        return ed ().getLook ().toggleImageName (*key);
    };

    receiver2_test::playWithSyncOn (receiver);
    // Repeated because the plain look has to hold, and not only appear on the first tick.
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_EQ (shown (), "SyncButtonACT_png") << "alone, tick " << tick;

    // Stays alive to the end of the test, so the later checks also run beside a receiver with sync
    // off.
    receiver2_test::Receiver syncOff{receiver2::edition ()};
    receiver2_test::prepare (*syncOff.processor, 48000.0, 512);
    receiver2_test::blockAndSyncTick (syncOff);
    EXPECT_EQ (shown (), "SyncButtonACT_png") << "beside a Receiver II with sync off";

    // Held by pointer so that it can be removed in the middle of the test.
    auto second = std::make_unique<receiver2_test::Receiver> (receiver2::edition ());
    receiver2_test::playWithSyncOn (*second);
    EXPECT_EQ (shown (), "SyncButtonON_png");
    // The joining works both ways: the second receiver also sees this one.
    EXPECT_TRUE (second->processor->isSyncJoined ());

    setReal (*second->processor, "sync_enabled", 0);
    outOfStep ();
    EXPECT_EQ (shown (), "SyncButtonACT_png") << "the other switched sync off";
    receiver2_test::playWithSyncOn (*second);
    EXPECT_EQ (shown (), "SyncButtonON_png") << "and on again";

    second.reset ();
    outOfStep ();
    EXPECT_EQ (shown (), "SyncButtonACT_png") << "the other was removed";
}

TEST_F (ReceiverEditorTest, LookaheadBoxFollowsTheHostsTransportWhileItsBlocksKeepComing)
{
    editor_test::expectLookaheadBoxFollowsTheTransport (ed (), receiver);
}

TEST_F (ReceiverEditorTest, VuMeterShowsReductionOrCarveAndRestWhileBypassed)
{
    auto& vu = ed ().getVUMeter ();
    // No block runs in this test, so these readings stay as stored until the ticks pick them up.
    ducking ().gainReductionDb.store (-6.0f);
    ducking ().carveReductionDb.store (-22.0f);

    EXPECT_TRUE (ed ().runDisplayTick ());
    // The meter rests at frame 85 and its frame number falls as the reduction grows: 6 dB gives
    // frame 38, and the 22 dB of carve below gives frame 0.
    EXPECT_EQ (vu.getCurrentFrame (), 38);
    for (int tick = 0; tick < 60; ++tick)
        EXPECT_FALSE (ed ().runDisplayTick ()) << "an unchanged value repaints nothing";

    // Switches the meter from the gain reduction to the carve reduction, with both readings left
    // as they were.
    setReal (processor (), "meter_source", 1.0f);
    ed ().runDisplayTick ();
    EXPECT_EQ (vu.getCurrentFrame (), 0);

    // Bypass overrides the chosen source: the stored -6 and -22 are still there, yet the meter
    // goes to rest.
    setReal (processor (), "bypass", 1.0f);
    ed ().runDisplayTick ();
    EXPECT_EQ (vu.getCurrentFrame (), 85);

    // Bypass is still on here, so this also shows that the sidechain meter goes on following its
    // level while the VU meter rests.
    processor ().sidechainLevel.store (1.0f);
    ed ().runDisplayTick ();
    EXPECT_EQ (ed ().getSidechainMeter ().getCurrentFrame (), 128);
}

TEST_F (ReceiverEditorTest, UpdateLinkAppearsWithinATickStaysAndOpensOnlyKnownAddresses)
{
    std::vector<juce::String> opened;
    // Collects the addresses instead of opening them, in the order of the clicks.
    ed ().openLink = [&opened] (const juce::URL& url) { opened.push_back (url.toString (true)); };

    EXPECT_FALSE (ed ().getUpdateLink ().isVisible ());
    UsagePing::updateURL = {};
    // The release store comes after the address is written, so a reader that sees the flag through
    // an acquire load also sees that address.
    UsagePing::updateAvailable.store (true, std::memory_order_release);
    EXPECT_TRUE (ed ().runDisplayTick ());
    EXPECT_TRUE (ed ().getUpdateLink ().isVisible ());

    // Taking the flag back must not hide a link that has already been shown.
    UsagePing::updateAvailable.store (false);
    ed ().runDisplayTick ();
    EXPECT_TRUE (ed ().getUpdateLink ().isVisible ()) << "never disappears in this editor";

    UsagePing::updateAvailable.store (true, std::memory_order_release);
    // Calls the handlers directly; the update link comes first, which makes it opened[0] below.
    ed ().getUpdateLink ().onClick ();
    ed ().getManualLink ().onClick ();
    // The flag is static and would reach later tests. It is cleared before the ASSERT below, which
    // could leave the test early.
    UsagePing::updateAvailable.store (false);

    ASSERT_EQ (opened.size (), 2u);
    EXPECT_EQ (opened[0], UsagePing::getSoftwarePageURL ()) << "empty address: the download page";
    EXPECT_TRUE (opened[1].startsWith ("https://"));
    EXPECT_TRUE (opened[1].endsWith ("/manual-plus"));

    // A new editor shows the notice from the start when it is already known.
    UsagePing::updateAvailable.store (true, std::memory_order_release);
    QuorrinReceiverProcessorEditor second (processor (), RecordedArtwork::resources ());
    // Checked with no display tick run on the new editor, so the link has to be made visible while
    // it is constructed.
    EXPECT_TRUE (second.getUpdateLink ().isVisible ());
    UsagePing::updateAvailable.store (false);
}

TEST_F (ReceiverEditorTest, TheReceiverKnobShowsTheChoiceItsStepsName)
{
    setReal (processor (), "receiver", 2);
    auto* knob = dynamic_cast<juce::Slider*> (ed ().findControl ("ReceiveKnob"));
    ASSERT_NE (knob, nullptr);
    const auto* choice =
        dynamic_cast<juce::AudioParameterChoice*> (processor ().apvts.getParameter ("receiver"));
    ASSERT_NE (choice, nullptr);
    // The knob's value is the index of the choice, so value 2 has to read as the third choice's
    // text.
    EXPECT_EQ (knob->getTextFromValue (knob->getValue ()), choice->choices[2]);

    // Forgets what was looked up so far, so that only this drawing can account for the frame
    // below.
    RecordedArtwork::lookups ().clear ();
    editor_test::render (ed ());
    // Index 2 on a range of 0 to 3 lies two thirds of the way up, which draws frame 85.
    EXPECT_TRUE (RecordedArtwork::asked ("smallKnob_00085_png"));
}

TEST_F (ReceiverEditorTest, OpeningDecodesNoWholeStrip)
{
    editor_test::render (ed ());
    // One frame per control that shows the strip, at most.
    EXPECT_LE (RecordedArtwork::count ("mediumKnob_"), 1);
    EXPECT_LE (RecordedArtwork::count ("smallKnob_"), 6);
    EXPECT_LE (RecordedArtwork::count ("GATE_knob_"), 1);
    EXPECT_LE (RecordedArtwork::count ("vu_"), 1);
    EXPECT_LE (RecordedArtwork::count ("GATE_0"), 1);
    // The limits above would also hold if nothing had been drawn at all; this lower bound rules
    // that out.
    EXPECT_GE (RecordedArtwork::count ("vu_"), 1) << "the meter was drawn";
}

TEST_F (ReceiverEditorTest, TypedValuesReachTheirParametersInEveryFormTheBoxesRead)
{
    struct Row
    {
        const char* control;
        int index;
        const char* typed;
        const char* parameter;
        float expected; // the parameter's value afterwards
        // Set before typing. It differs from expected where the text has to be taken and equals it
        // where the text has to be refused, so neither kind of row passes by accident.
        float before;
    };
    // Typed receivers count from 1 and the parameter from 0, so "3" gives 2 and "4" gives 3. For
    // the frequency a k multiplies by 1000: "2.5 kHz" gives 2500, while a plain "20" stays 20.
    const Row rows[] = {
        // The receiver box takes the bare number as well as the choice's text.
        {"ReceiveKnob", 0, "3", "receiver", 2.0f, 0.0f},
        {"ReceiveKnob", 0, " 4 ", "receiver", 3.0f, 0.0f},
        {"ReceiveKnob", 0, "Recv  2", "receiver", 1.0f, 3.0f},
        {"ReceiveKnob", 0, "1", "receiver", 0.0f, 3.0f},
        {"ReceiveKnob", 0, "5", "receiver", 1.0f, 1.0f}, // no such receiver: unchanged
        {"ReceiveKnob", 0, "two", "receiver", 2.0f, 2.0f},
        // The carve frequency reads a kilo in either case, with or without a unit.
        {"CarveKnob", 0, "3K", "carve_freq", 3000.0f, 2000.0f},
        {"CarveKnob", 0, "1k", "carve_freq", 1000.0f, 2000.0f},
        {"CarveKnob", 0, "2.5 kHz", "carve_freq", 2500.0f, 2000.0f},
        {"CarveKnob", 0, "440 Hz", "carve_freq", 440.0f, 2000.0f},
        {"CarveKnob", 0, "20", "carve_freq", 20.0f, 2000.0f},
        // Text without a number leaves the frequency as it was.
        {"CarveKnob", 0, "xyz", "carve_freq", 1000.0f, 1000.0f},
        {"CarveKnob", 0, "Hz", "carve_freq", 1000.0f, 1000.0f},
        {"CarveKnob", 0, "", "carve_freq", 1000.0f, 1000.0f},
    };
    for (const auto& row : rows)
    {
        // Set anew for each row, so no row depends on what the one before it left behind.
        setReal (processor (), row.parameter, row.before);
        auto* slider = dynamic_cast<juce::Slider*> (ed ().findControl (row.control, row.index));
        ASSERT_NE (slider, nullptr) << row.control;
        ASSERT_TRUE (ui_test::typeInto (*slider, row.typed)) << row.typed;
        EXPECT_FLOAT_EQ (receiver2_test::getReal (processor (), row.parameter), row.expected)
            << row.control << " \"" << row.typed << "\"";
    }
}

TEST_F (ReceiverEditorTest, EveryValueBoxTakesANumberAndLeavesTheValueForTextThatIsNone)
{
    using typed_text::Reads;
    // Gives null when the name, the index or the control's type does not match.
    auto box = [this] (const char* name, int index)
    { return dynamic_cast<juce::Slider*> (ed ().findControl (name, index)); };
    // Each row pairs a box with its parameter and the kind of text it reads. The receiver also
    // takes the text of a choice and the carve frequency takes hertz with a kilo; the others read
    // plain numbers.
    typed_text::typeEveryText (processor ().apvts, {{box ("SmallKnob", 0), "attack", Reads::number},
                                                    {box ("SmallKnob", 1), "release", Reads::number},
                                                    {box ("BigKnob", 0), "amount", Reads::number},
                                                    {box ("Threshold", 0), "threshold", Reads::number},
                                                    {box ("ReceiveKnob", 0), "receiver", Reads::choice},
                                                    {box ("CarveKnob", 0), "carve_freq", Reads::hertz},
                                                    {box ("CarveKnob", 1), "carve_depth", Reads::number},
                                                    {box ("CarveKnob", 2), "carve_width", Reads::number}});
}
