#include "EditorPicture.h"
#include "EditorTestSupport.h"
#include "Receiver2Artwork.h"
#include "Receiver2Edition.h"
#include "Receiver2EditorLayout.h"

#include <gtest/gtest.h>

// The editor with default settings, drawn headless, checked at the places that show the
// layout, and written for a person to look at: into the build tree, and also to the path in
// QUORRIN_PICTURE_OUT when set. The README's picture comes from:
//   QUORRIN_PICTURE_OUT=$PWD/docs/images/receiver2-editor.png
//   build/receiver2/editor/tests/quorrin_receiver2_editor_tests --gtest_filter='ReceiverEditorPicture.*'
TEST (ReceiverEditorPicture, DrawsTheBackgroundAndEveryControlInItsRectangle)
{
    namespace layout = Receiver2EditorLayout;
    receiver2_test::Receiver receiver{receiver2::edition ()};
    QuorrinReceiverProcessorEditor editor (*receiver.processor, receiver2Artwork ());
    const auto picture = editor_test::render (editor);
    ASSERT_TRUE (editor.isBackgroundLoaded ());

    // The background as drawn with no control on it.
    const auto background =
        receiver2Artwork ().loadImage ("quorrinBGv2_png").rescaled (layout::width, layout::height);
    ASSERT_TRUE (background.isValid ());
    const auto windowColour = juce::LookAndFeel_V4 ().findColour (juce::ResizableWindow::backgroundColourId);
    EXPECT_NE (picture.getPixelAt (10, 10), windowColour) << "background picture drawn";
    EXPECT_EQ (picture.getPixelAt (10, 10), background.getPixelAt (10, 10));

    // Each control drew over a good part of its own rectangle.
    auto changedShare = [&] (juce::Rectangle<int> area)
    { return ui_test::changedShare (picture, background, area); };
    // Images cover much of their rectangle; the boxes sit on recesses drawn in the
    // background, so there only their text differs.
    struct Row
    {
        const char* what;
        juce::Rectangle<int> area;
        double minShare;
    };
    // Knob areas without their value boxes.
    const auto knob = [] (LayoutRect place)
    { return place.as<juce::Rectangle<int>> ().withTrimmedBottom (layout::valueBoxHeight); };
    const auto at = [] (LayoutRect place) { return place.as<juce::Rectangle<int>> (); };
    const Row rows[] = {
        {"sync key", at (layout::syncButton), 0.2},
        {"bypass key", at (layout::bypassButton), 0.2},
        {"receiver knob", knob (layout::receiverKnob), 0.2},
        {"level meter", at (layout::sidechainMeter), 0.2},
        {"attack knob", knob (layout::attackKnob), 0.2},
        {"release knob", knob (layout::releaseKnob), 0.2},
        {"VU meter", at (layout::vuMeter), 0.2},
        {"meter switch", at (layout::meterSwitch), 0.2},
        {"amount knob", knob (layout::amountKnob), 0.2},
        {"carve key", at (layout::carveButton), 0.2},
        {"carve freq knob", knob (layout::carveFreqKnob), 0.2},
        {"carve depth knob", knob (layout::carveDepthKnob), 0.2},
        {"carve width knob", knob (layout::carveWidthKnob), 0.2},
        {"preset box", at (layout::presetBox), 0.03},
        {"lookahead box", at (layout::lookaheadBox), 0.03},
        {"amount value box", at (layout::amountKnob).removeFromBottom (layout::valueBoxHeight), 0.03},
        {"threshold value box", at (layout::thresholdValueBox), 0.03},
        // Where the README's picture shows the carve key: the table keeps it there.
        {"carve key where it has always been", {456, 387, 46, 30}, 0.2}};
    for (const auto& row : rows)
        EXPECT_GT (changedShare (row.area), row.minShare) << row.what;

    // Nothing is drawn outside the controls: a bare stretch of panel is the background's.
    EXPECT_EQ (changedShare ({160, 380, 40, 60}), 0.0) << "bare panel";

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("receiver2-editor.png")));
}
