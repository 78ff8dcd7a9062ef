/*
 * Runs the editor on a processor of its own and checks layout, the binding between controls and
 * parameters, the level tick and the editor without artwork. A change goes in at one end, as a
 * parameter value, a click or a stored level, and is read at the other. Where it may arrive later,
 * the test waits with pumpUntil; displayTick is called directly, so the meter checks do not depend
 * on the drive's timing. The last test leaves the fixture out and asks the processor for its
 * editor.
 */
#include "Send1EditorLayout.h"
#include "SendFirstEditorTestSupport.h"
#include "TypedTextCases.h"

#include <gtest/gtest.h>

using send1_test::EditorFixture;

TEST (SendFirstEditor, LaysOutTheSelectorAndTheGateSliderOverTheInputMeter)
{
    EditorFixture f;
    auto& editor = *f.editor;
    EXPECT_EQ (editor.getWidth (), 333);
    EXPECT_EQ (editor.getHeight (), 600);

    auto* selector = editor.getSendSelector ();
    auto* meter = editor.getInputMeter ();
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (meter, nullptr);
    const auto at = [] (LayoutRect place) { return place.as<juce::Rectangle<int>> (); };
    EXPECT_EQ (selector->getBounds (), at (Send1EditorLayout::sendSelector));
    EXPECT_EQ (meter->getBounds (), at (Send1EditorLayout::inputMeter));
    EXPECT_EQ (editor.getGateSlider ().getBounds (), at (Send1EditorLayout::gateSlider));
    EXPECT_EQ (editor.getGateLabel ().getBounds (), at (Send1EditorLayout::gateLabel));
    EXPECT_EQ (editor.getVersionLabel ().getBounds (), at (Send1EditorLayout::versionLabel));
    EXPECT_EQ (editor.getGateLabel ().getText (), "GATE");
    // kVersionText is built from QUORRIN_PRODUCT_VERSION, so this literal has to change along with
    // that macro.
    EXPECT_EQ (editor.getVersionLabel ().getText (), "version 3.1.0");

    // The slider lies over the meter, its track exactly on it, its text box below.
    const juce::Component* order[] = {selector, meter, &editor.getGateSlider (), &editor.getGateLabel (),
                                      &editor.getVersionLabel ()};
    // Child 0 is the rearmost and later children are painted over earlier ones, so this order is
    // what puts the slider in front of the meter.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (editor.getChildComponent (i), order[i]) << i;
    auto& slider = editor.getGateSlider ();
    const auto layout = editor.getLook ().getSliderLayout (slider);
    // The look answers in the slider's own coordinates: the track at 20, 0 moved by the slider's
    // 125, 256 gives 145, 256, the meter's corner.
    EXPECT_EQ (layout.sliderBounds.translated (slider.getX (), slider.getY ()), meter->getBounds ());
    EXPECT_EQ (layout.textBoxBounds.translated (slider.getX (), slider.getY ()),
               at (Send1EditorLayout::gateValueBox));

    for (int i = 0; i < 4; ++i)
    {
        // Button names count from 0, the captions beside them from 1.
        EXPECT_EQ (selector->button (i).getName (), "Send" + juce::String (i));
        EXPECT_EQ (selector->label (i).getText (), juce::String (i + 1));
    }
}

TEST (SendFirstEditor, BusButtonsAndParameterFollowEachOther)
{
    EditorFixture f;
    auto& selector = *f.editor->getSendSelector ();

    f.setPlain ("bus", 2.0f); // as a host restore or automation would
    EXPECT_TRUE (ui_test::pumpUntil ([&] { return selector.button (2).getToggleState (); }));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (selector.button (i).getToggleState (), i == 2) << i;

    // triggerClick only posts the click, so the parameter changes once messages have run.
    selector.button (3).triggerClick ();
    EXPECT_TRUE (ui_test::pumpUntil ([&] { return f.plain ("bus") == 3.0f; }));
    EXPECT_TRUE (selector.button (3).getToggleState ());
    EXPECT_FALSE (selector.button (2).getToggleState ());
}

TEST (SendFirstEditor, GateTextBoxShowsDecibelsAndTakesTypedValues)
{
    EditorFixture f;
    auto& slider = f.editor->getGateSlider ();
    EXPECT_EQ (slider.getTextFromValue (-12.0), "-12 dB");
    EXPECT_TRUE (slider.isTextBoxEditable ());
    EXPECT_EQ (slider.getMinimum (), -60.0);
    EXPECT_EQ (slider.getMaximum (), 0.0);

    // Typed into the box: the attachment passes it on to "gate".
    slider.setValue (slider.getValueFromText ("-24 dB"), juce::sendNotificationSync);
    // No waiting here: the synchronous notification has passed the value on before setValue
    // returns.
    EXPECT_FLOAT_EQ (f.plain ("gate"), -24.0f);
    f.setPlain ("gate", -40.0f);
    EXPECT_TRUE (ui_test::pumpUntil ([&] { return slider.getValue () == -40.0; }));
}

TEST (SendFirstEditor, TheGateBoxTakesANumberAndLeavesTheValueForTextThatIsNone)
{
    EditorFixture f;
    typed_text::typeEveryText (f.processor.apvts,
                               {{&f.editor->getGateSlider (), "gate", typed_text::Reads::number}});
}

TEST (SendFirstEditor, TickShowsTheInputLevelOnlyWhileOnScreen)
{
    EditorFixture f;
    auto& editor = *f.editor;
    auto& meter = *editor.getInputMeter ();

    // Hidden (never on a desktop): the tick changes nothing.
    f.processor.inputLevel.store (0.5f);
    // Without a window isShowing is false, so the tick returns before it reads the stored 0.5.
    editor.displayTick ();
    EXPECT_EQ (meter.getCurrentFrame (), 0);

    editor.addToDesktop (0);
    editor.setVisible (true);
    // A level of 0.5 is about -6.02 dB, and 53.98 / 60 * 128 is about 115.2, hence frame 115. Zero
    // and negative levels rest at 0, and levels above 1 stay at 128. The drop from 115 to 0 in one
    // tick also shows that the meter falls at once.
    const std::pair<float, int> rows[] = {{0.5f, 115}, {0.0f, 0}, {-1.0f, 0}, {1.0f, 128}, {4.0f, 128}};
    for (auto [level, frame] : rows)
    {
        f.processor.inputLevel.store (level);
        editor.displayTick ();
        EXPECT_EQ (meter.getCurrentFrame (), frame) << level;
    }
    editor.removeFromDesktop ();
}

TEST (SendFirstEditor, WithoutArtworkFillsOneColourAndTheControlsStillWork)
{
    EditorFixture f{EmbeddedResources ()};
    auto& editor = *f.editor;
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds (), true, 1.0f);
    const auto fill = editor.getLookAndFeel ().findColour (juce::ResizableWindow::backgroundColourId);
    // These points lie outside the rectangles of the controls, so only the background can have
    // coloured them.
    for (auto [x, y] : {std::pair{5, 5}, std::pair{320, 20}, std::pair{10, 590}})
        EXPECT_EQ (picture.getPixelAt (x, y), fill) << x << ", " << y;

    editor.getSendSelector ()->button (1).triggerClick ();
    EXPECT_TRUE (ui_test::pumpUntil ([&] { return f.plain ("bus") == 1.0f; }));
}

TEST (SendFirstEditor, ProcessorMakesItsOwnEditorOnRequest)
{
    OwnSharedObjects objects;
    // Declared after the shared objects, so the processor is destroyed before them.
    QuorrinSendAudioProcessor processor{send1::edition ()};
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded ());
    ASSERT_NE (dynamic_cast<send1::QuorrinSendProcessorEditor*> (editor.get ()), nullptr);
    EXPECT_EQ (editor->getWidth (), 333);
    // The processor keeps a pointer to its active editor and must be told before the unique_ptr
    // deletes it at the end of the test.
    processor.editorBeingDeleted (editor.get ());
}
