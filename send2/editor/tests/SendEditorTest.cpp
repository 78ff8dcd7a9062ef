/*
 * Checks the Send II editor without putting it on screen: layout and stacking, image lookups,
 * meters, parameter attachments, typed values and the preset menu. Tests drive it from both ends,
 * by setting parameters or the processor's meter values and reading the controls, or by operating
 * controls and reading the parameters. Drawing is judged by the image names the fake artwork
 * records, a list shared by all its users, so a test resets it just before the step it measures.
 * Knobs are found by component name and position among children of that name, which ties these
 * tests to the stacking order.
 */
#include "SendEditorTestSupport.h"

#include "Send2EditorLayout.h"
#include "SendIIParameters.h"
#include "SendParameterIDs.h"
#include "TypedTextCases.h"

#include "UserInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace
{
namespace layout = Send2EditorLayout;

struct SendEditorTest : ::testing::Test
{
    // The fixture member is built before this body runs, so the reset drops the names looked up
    // while its editor opened.
    SendEditorTest () { ui_test::FakeArtwork::reset (); }

    // Paints into a throwaway image; what counts is the artwork lookups that painting causes,
    // which wasLookedUp then searches.
    void render ()
    {
        juce::Image canvas (juce::Image::ARGB, fixture.editor->getWidth (), fixture.editor->getHeight (),
                            true);
        juce::Graphics g (canvas);
        fixture.editor->paintEntireComponent (g, false);
    }

    static bool wasLookedUp (const juce::String& name)
    {
        const auto& names = ui_test::FakeArtwork::lookups ();
        return std::find (names.begin (), names.end (), name.toStdString ()) != names.end ();
    }

    send2_test::EditorFixture fixture;
};
} // namespace

TEST_F (SendEditorTest, StacksEveryControlInItsFixedRectangle)
{
    struct Row
    {
        const char* name;
        LayoutRect bounds;
    };
    // In stacking order, bottom first: the gate slider lies over the input meter.
    const Row rows[] = {{"", layout::gainReductionMeter},
                        {"", layout::inputMeter},
                        {"", layout::presetBox},
                        {"BigKnob", layout::thresholdKnob},
                        {"BigKnob", layout::makeupKnob},
                        {"SmallKnob", layout::lowShelfGainKnob},
                        {"SmallKnob", layout::lowShelfFreqKnob},
                        {"SmallKnob", layout::peakGainKnob},
                        {"SmallKnob", layout::peakFreqKnob},
                        {"SmallKnob", layout::peakQKnob},
                        {"SmallKnob", layout::highShelfGainKnob},
                        {"SmallKnob", layout::highShelfFreqKnob},
                        {"SendKnob", layout::busKnob},
                        {"Gate", layout::gateSlider},
                        {"CompButton", layout::compButton},
                        {"EqButton", layout::eqButton},
                        {"PreProcessButton", layout::preProcessButton},
                        {"SendBypassButton", layout::sendBypassButton},
                        {"CompLimitSwitch", layout::compLimitSwitch},
                        {"DirectionSwitch", layout::directionSwitch},
                        {"", layout::versionLabel},
                        {"", layout::manualLabel}};

    auto& editor = *fixture.editor;
    EXPECT_EQ (editor.getBounds ().getWidth (), 800);
    EXPECT_EQ (editor.getBounds ().getHeight (), 600);
    // Fatal on purpose: the loop below indexes rows by child number, so a surplus child would read
    // past the table.
    ASSERT_EQ (editor.getNumChildComponents (), static_cast<int> (std::size (rows)));
    for (int i = 0; i < editor.getNumChildComponents (); ++i)
    {
        const auto* child = editor.getChildComponent (i);
        EXPECT_EQ (child->getName (), rows[i].name) << i;
        EXPECT_EQ (child->getBounds (), rows[i].bounds.as<juce::Rectangle<int>> ())
            << i << " " << rows[i].name;
        EXPECT_TRUE (child->isVisible ()) << i;
    }
    // With no preset chosen the box has no text of its own; "MENU" is just the placeholder.
    EXPECT_EQ (editor.getPresetBox ().getText (), "");
    EXPECT_EQ (editor.getPresetBox ().getTextWhenNothingSelected (), "MENU");
    EXPECT_FALSE (editor.isResizable ());

    // The manual link opens one page of the maker's site and nothing else.
    EXPECT_TRUE (editor.getManualLabel ().onClick != nullptr);
    const auto manual = QuorrinSendProcessorEditor::manualURL ();
    EXPECT_TRUE (manual.toString (false).startsWith ("https://")) << manual.toString (false);
    EXPECT_EQ (manual.getSubPath (), "manual-plus");
}

TEST_F (SendEditorTest, OpeningAndDrawingLooksUpOnlyTheFramesOnScreen)
{
    // The fixture's editor already exists, so after this reset the list holds the lookups of the
    // second editor alone, from its construction through its first paint.
    ui_test::FakeArtwork::reset ();
    send2_test::EditorFixture another (ui_test::FakeArtwork::resources ());
    juce::Image canvas (juce::Image::ARGB, 800, 600, true);
    juce::Graphics g (canvas);
    another.editor->paintEntireComponent (g, false);

    auto distinct = [] (const std::string& prefix)
    {
        // The set counts a frame once however often it is looked up, and rfind from position 0
        // matches at the start of a name only.
        std::set<std::string> names;
        for (const auto& name : ui_test::FakeArtwork::lookups ())
            if (name.rfind (prefix, 0) == 0)
                names.insert (name);
        return names.size ();
    };
    // At most one frame per control that shows one: no strip is decoded whole.
    EXPECT_EQ (distinct ("mediumKnob_"), 2u);
    // Seven equaliser knobs and the bus knob make eight. This is an upper bound because knobs
    // standing at the same frame share one name.
    EXPECT_LE (distinct ("smallKnob_"), 8u);
    EXPECT_EQ (distinct ("GATE_knob_"), 1u);
    // The digit in this prefix keeps the "GATE_knob_" names out of the count.
    EXPECT_EQ (distinct ("GATE_0"), 1u);
    EXPECT_EQ (distinct ("vu_"), 1u);
}

TEST_F (SendEditorTest, GateHandleIsDrawnOverTheInputMeterAtTheLevelTheMeterShows)
{
    auto& editor = *fixture.editor;
    auto& gate = editor.getGateSlider ();
    auto& meter = editor.getInputMeter ();

    // The handle's track is exactly the meter, and its text box lies under both.
    const auto layout = editor.getLook ().getSliderLayout (gate);
    EXPECT_EQ (layout.sliderBounds + gate.getPosition (), meter.getBounds ());
    // The local variable hides the file's namespace alias of the same name, so the namespace is
    // spelled out here.
    EXPECT_EQ (layout.textBoxBounds + gate.getPosition (),
               Send2EditorLayout::gateValueBox.as<juce::Rectangle<int>> ());

    // The gate moves in whole decibels on a skewed range: the handle must still show the
    // meter's linear dB scale. Levels between frames, so rounding cannot hide a mismatch.
    for (const float db : {-59.0f, -40.0f, -24.0f, -7.0f, -1.0f, 0.0f})
    {
        fixture.setPlain (SendParameterIDs::gate, db);
        ASSERT_FLOAT_EQ (static_cast<float> (gate.getValue ()), db);
        // The gate parameter is in decibels but the processor publishes a linear level, so the
        // same level is converted: -40 dB becomes 0.01 and 0 dB becomes 1.0.
        fixture.processor.inputLevel.store (std::pow (10.0f, db / 20.0f));
        editor.updateMeters ();

        // Cleared after the meter update and before the paint, so a handle image left from the
        // previous level cannot satisfy the check.
        ui_test::FakeArtwork::reset ();
        render ();
        const int frame = meter.getCurrentFrame ();
        // Image names carry the frame padded to five digits: at 0 dB the meter stands at frame
        // 128, so the name is "GATE_knob_00128_png".
        EXPECT_TRUE (wasLookedUp ("GATE_knob_" + juce::String (frame).paddedLeft ('0', 5) + "_png"))
            << db << " dB: the meter shows frame " << frame;
        EXPECT_EQ (send2::CustomLookAndFeel::gateFrameFor (db), frame) << db;
    }
}

TEST_F (SendEditorTest, MetersFollowTheCompressorReadoutAndTheInputLevel)
{
    auto& editor = *fixture.editor;
    auto& processor = fixture.processor;

    struct Row
    {
        bool compressorOn;
        float reductionDb, inputLevel;
        int vuFrame, inputFrame;
    };
    // The reduction's sign does not matter: 6 and -6 both give frame 38. Frames fall as reduction
    // grows, from 85 at none to 0 at 40 dB, and a disabled compressor gives 85 whatever the value.
    // Input frames fit a linear decibel scale with 128 steps over 60 dB: 0.5 is about -6 dB, and
    // 54 / 60 * 128 is about 115. Levels above 1.0 stay at 128, and zero or negative levels give
    // 0.
    const Row rows[] = {{false, 6.0f, 0.0f, 85, 0},    {true, 6.0f, 1.0f, 38, 128},
                        {true, -6.0f, 0.5f, 38, 115},  {true, 2.5f, 2.0f, 61, 128},
                        {true, 40.0f, -1.0f, 0, 0},    {true, 8.5f, 0.001f, 28, 0},
                        {false, 40.0f, 0.5f, 85, 115}, {true, 0.0f, 0.0f, 85, 0}};
    for (const auto& row : rows)
    {
        fixture.setPlain (SendIIParameters::compEnabled, row.compressorOn ? 1.0f : 0.0f);
        processor.gainReductionDb.store (row.reductionDb);
        processor.inputLevel.store (row.inputLevel);
        editor.updateMeters ();
        EXPECT_EQ (editor.getGainReductionMeter ().getCurrentFrame (), row.vuFrame) << row.reductionDb;
        EXPECT_EQ (editor.getInputMeter ().getCurrentFrame (), row.inputFrame) << row.inputLevel;
    }

    // An unchanged readout changes no frame, so nothing repaints.
    EXPECT_FALSE (editor.updateMeters ());
}

TEST_F (SendEditorTest, GainReductionMeterShowsWhatTheCompressorComputes)
{
    auto& processor = fixture.processor;
    fixture.setPlain (SendIIParameters::compEnabled, 1.0f);
    fixture.setPlain (SendIIParameters::compThreshold, 100.0f);

    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 40; ++block)
    {
        // The sine's phase runs on from block to block through block * 512 + i, so there are no
        // jumps at block edges. Forty blocks are 20480 samples, about 0.43 s, which gives the
        // compressor time to settle on a steady tone.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples (); ++i)
                buffer.setSample (ch, i, 0.9f * std::sin (0.05f * float (block * 512 + i)));
        processor.processBlock (buffer, midi);
    }

    const float reduction = processor.gainReductionDb.load ();
    // Without real reduction the meter would sit at or near its rest frame and the comparison
    // below would prove little, so the test stops here if there is none.
    ASSERT_GT (std::abs (reduction), 3.0f) << "a hard-driven compressor reduces the gain";
    fixture.editor->updateMeters ();
    // The expected frame comes from the value the processor published, so the check does not
    // depend on the compressor's exact figures; the next one makes sure the meter has left its
    // rest frame, 85.
    EXPECT_EQ (fixture.editor->getGainReductionMeter ().getCurrentFrame (), VUMeter::frameForDb (reduction));
    EXPECT_LT (fixture.editor->getGainReductionMeter ().getCurrentFrame (), 85);

    // Switched off, the meter rests whatever the processor last computed.
    fixture.setPlain (SendIIParameters::compEnabled, 0.0f);
    // No block is processed after the switch, so the last reduction is still stored in the
    // processor. The meter can only return to rest because the update looks at the enabled
    // parameter as well.
    fixture.editor->updateMeters ();
    EXPECT_EQ (fixture.editor->getGainReductionMeter ().getCurrentFrame (), VUMeter::kRestFrame);
}

TEST_F (SendEditorTest, TickDoesNothingWhileTheEditorIsNotOnScreenAndStopsWithTheEditor)
{
    auto& editor = *fixture.editor;
    EXPECT_TRUE (editor.getMeterDrive ().isRunning ());

    // Values that would move both meters if they were read: 10 dB of reduction and a full-scale
    // input. The editor was never put on a desktop, so the tick must leave the frames at rest.
    fixture.setPlain (SendIIParameters::compEnabled, 1.0f);
    fixture.processor.gainReductionDb.store (10.0f);
    fixture.processor.inputLevel.store (1.0f);
    editor.displayTick ();
    EXPECT_EQ (editor.getGainReductionMeter ().getCurrentFrame (), VUMeter::kRestFrame);
    EXPECT_EQ (editor.getInputMeter ().getCurrentFrame (), 0);

    // A tick due when the editor goes must not run: later ticks of another drive pass by.
    fixture.editor.reset ();
    // Declared before the drive whose callback refers to it, so the counter outlives the drive.
    int witnessTicks = 0;
    MainQueueMeterDrive witness;
    witness.start (1000.0, [&witnessTicks] { ++witnessTicks; });
    // Three witness ticks show that the message queue has really been served since the editor was
    // deleted; a tick left behind by its drive would have had its chance to run on the deleted
    // editor.
    EXPECT_TRUE (ui_test::pumpUntil ([&] { return witnessTicks >= 3; }));
}

TEST_F (SendEditorTest, ControlsReturnToTheirDefaultsAndShowTheParametersTexts)
{
    auto& editor = *fixture.editor;
    struct Row
    {
        const char* name;
        int index; // among the children of that name, in stacking order
        const char* id;
        double returnValue;
    };
    // Small knobs count from 0 as low gain, low frequency, peak gain, peak frequency, peak Q, high
    // gain, high frequency, so index 4 is peak Q. Big knobs are threshold, then makeup.
    const Row rows[] = {{"BigKnob", 1, SendIIParameters::compMakeup, 0.0},
                        {"SmallKnob", 0, SendIIParameters::lowShelfGain, 0.0},
                        {"SmallKnob", 4, SendIIParameters::peakQ, 0.7},
                        {"BigKnob", 0, SendIIParameters::compThreshold, 40.0},
                        {"Gate", 0, SendParameterIDs::gate, -60.0}};
    for (const auto& row : rows)
    {
        juce::Slider* slider = nullptr;
        int seen = 0;
        for (auto* child : editor.getChildren ())
            if (child->getName () == row.name && seen++ == row.index)
                slider = dynamic_cast<juce::Slider*> (child);
        ASSERT_NE (slider, nullptr) << row.id;

        EXPECT_TRUE (slider->isDoubleClickReturnEnabled ()) << row.id;
        // The tolerance absorbs float rounding: 0.7 has no exact float value.
        EXPECT_NEAR (slider->getDoubleClickReturnValue (), row.returnValue, 1e-4) << row.id;
        EXPECT_TRUE (slider->isTextBoxEditable ()) << row.id;
    }

    // Typed text is snapped to the parameter's steps; the bus knob shows its choice's text.
    editor.getGateSlider ().setValue (-12.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (fixture.plain (SendParameterIDs::gate), -12.0f);
    // The bus parameter holds a choice index counted from zero, so 2 is shown as "Send  3", with
    // two spaces.
    fixture.setPlain (SendParameterIDs::bus, 2.0f);
    juce::Slider* bus = nullptr;
    for (auto* child : editor.getChildren ())
        if (child->getName () == "SendKnob")
            bus = dynamic_cast<juce::Slider*> (child);
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getTextFromValue (bus->getValue ()), "Send  3");
}

TEST_F (SendEditorTest, CompressorToggleSwitchesTheCompressorParameter)
{
    auto& button = fixture.editor->getCompButton ();
    EXPECT_FALSE (button.getToggleState ());
    // triggerClick only posts the click to the message queue, so the toggle state changes once
    // messages are pumped.
    button.triggerClick ();
    ASSERT_TRUE (ui_test::pumpUntil ([&] { return button.getToggleState (); }));
    EXPECT_EQ (fixture.plain (SendIIParameters::compEnabled), 1.0f);

    // The other direction, from parameter to button. Nothing is pumped before the check, because
    // an attachment updates its control at once when the change is made on the message thread.
    fixture.setPlain (SendIIParameters::compEnabled, 0.0f);
    EXPECT_FALSE (button.getToggleState ());
}

TEST_F (SendEditorTest, TypedValuesReachTheirParametersInTheFormsTheReceiverReadsToo)
{
    auto& editor = *fixture.editor;
    // index is the lambda's own copy and counts down only on children whose name matches. When
    // there are too few of them the result is null, which the caller asserts against.
    auto slider = [&editor] (const char* name, int index)
    {
        for (auto* child : editor.getChildren ())
            if (child->getName () == name && index-- == 0)
                return dynamic_cast<juce::Slider*> (child);
        return static_cast<juce::Slider*> (nullptr);
    };
    struct Row
    {
        const char* control;
        int index; // among the children of that name, in stacking order
        const char* typed;
        const char* id;
        float before;
        float expected;
    };
    // Rows that expect a change start from a different value, and rows for rejected text start
    // from the value they expect to keep, so a box that fell back to zero or to its default would
    // show. A bare bus number counts from one: "3" stores index 2.
    const Row rows[] = {
        // The bus box takes the bare number as well as the choice's text.
        {"SendKnob", 0, "3", SendParameterIDs::bus, 0.0f, 2.0f},
        {"SendKnob", 0, "4", SendParameterIDs::bus, 0.0f, 3.0f},
        {"SendKnob", 0, "Send  2", SendParameterIDs::bus, 0.0f, 1.0f},
        {"SendKnob", 0, "9", SendParameterIDs::bus, 1.0f, 1.0f}, // no such bus: unchanged
        // Frequencies read "k" and units as Receiver II's carve box does.
        {"SmallKnob", 3, "1k", SendIIParameters::peakFreq, 200.0f, 1000.0f},
        {"SmallKnob", 3, "2.5 kHz", SendIIParameters::peakFreq, 1000.0f, 2500.0f},
        {"SmallKnob", 3, "3K", SendIIParameters::peakFreq, 1000.0f, 3000.0f},
        {"SmallKnob", 3, "440 Hz", SendIIParameters::peakFreq, 1000.0f, 440.0f},
        {"SmallKnob", 1, "0.25k", SendIIParameters::lowShelfFreq, 100.0f, 250.0f},
        {"SmallKnob", 6, "12.5 kHz", SendIIParameters::highShelfFreq, 8000.0f, 12500.0f},
        {"SmallKnob", 6, "40k", SendIIParameters::highShelfFreq, 8000.0f, 20000.0f}, // clamped
        // Text without a number leaves the frequency as it was.
        {"SmallKnob", 3, "xyz", SendIIParameters::peakFreq, 2500.0f, 2500.0f},
        {"SmallKnob", 1, "Hz", SendIIParameters::lowShelfFreq, 250.0f, 250.0f},
        {"SmallKnob", 6, "", SendIIParameters::highShelfFreq, 12500.0f, 12500.0f},
        // Other boxes keep reading plain numbers.
        {"SmallKnob", 0, "-6", SendIIParameters::lowShelfGain, 0.0f, -6.0f},
    };
    for (const auto& row : rows)
    {
        // Every row sets its own starting value, so no row depends on what an earlier one typed.
        fixture.setPlain (row.id, row.before);
        auto* box = slider (row.control, row.index);
        ASSERT_NE (box, nullptr) << row.control << " " << row.index;
        ASSERT_TRUE (ui_test::typeInto (*box, row.typed)) << row.typed;
        // The margin covers float rounding on the way through the parameter's normalised range.
        EXPECT_NEAR (fixture.plain (row.id), row.expected, 1e-3f) << row.id << " \"" << row.typed << "\"";
    }
}

TEST_F (SendEditorTest, ALongPresetNameIsShortenedInTheMenuInsteadOfWideningIt)
{
    auto& editor = *fixture.editor;
    // With ".preset" added the file name has 247 characters, which still fits the usual limit of
    // 255 for one name.
    const auto longName = juce::String::repeatedString ("x", 240);
    ASSERT_TRUE (fixture.documents.documents.getChildFile ("QuorrinSend/Presets/" + longName + ".preset")
                     .appendText ("<PARAMETERS compThreshold=\"0.5\"/>"));
    // The file was written after the editor opened, so the list has to be read again before the
    // menu can show it.
    editor.getPresetMenu ().loadPresetList ();

    ui_test::MenuInside open (editor.getPresetBox (), editor);
    auto* menu = open.window ();
    ASSERT_NE (menu, nullptr);
    // The menu must be at least as wide as the box it opens from, and at most the look's item
    // limit plus 16 pixels for what surrounds the items.
    EXPECT_GE (menu->getWidth (), editor.getPresetBox ().getWidth ());
    EXPECT_LE (menu->getWidth (), FlatFilmStripLook::kMaxMenuItemWidth + 16)
        << "as wide as the screen before";
    EXPECT_TRUE (open.close ());
}

TEST_F (SendEditorTest, EveryValueBoxTakesANumberAndLeavesTheValueForTextThatIsNone)
{
    using P = SendIIParameters;
    using typed_text::Reads;
    auto& editor = *fixture.editor;
    auto box = [&editor] (const char* name, int index)
    {
        for (auto* child : editor.getChildren ())
            if (child->getName () == name && index-- == 0)
                return dynamic_cast<juce::Slider*> (child);
        return static_cast<juce::Slider*> (nullptr);
    };
    // One row for each of the editor's eleven sliders, in stacking order, with the kind of text
    // its box reads: the three frequency boxes take hertz, the bus box takes a choice, and the
    // rest take plain numbers. The order of equal names matters, since box finds a knob by its
    // position among them.
    typed_text::typeEveryText (fixture.processor.apvts,
                               {{box ("BigKnob", 0), P::compThreshold, Reads::number},
                                {box ("BigKnob", 1), P::compMakeup, Reads::number},
                                {box ("SmallKnob", 0), P::lowShelfGain, Reads::number},
                                {box ("SmallKnob", 1), P::lowShelfFreq, Reads::hertz},
                                {box ("SmallKnob", 2), P::peakGain, Reads::number},
                                {box ("SmallKnob", 3), P::peakFreq, Reads::hertz},
                                {box ("SmallKnob", 4), P::peakQ, Reads::number},
                                {box ("SmallKnob", 5), P::highShelfGain, Reads::number},
                                {box ("SmallKnob", 6), P::highShelfFreq, Reads::hertz},
                                {box ("SendKnob", 0), SendParameterIDs::bus, Reads::choice},
                                {&editor.getGateSlider (), SendParameterIDs::gate, Reads::number}});
}
