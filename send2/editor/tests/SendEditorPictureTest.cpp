#include "EditorPicture.h"
#include "Send2EditorLayout.h"
#include "SendEditorTestSupport.h"

#include <gtest/gtest.h>

// The editor with default settings, drawn headless, checked at the places that show the
// layout, and written for a person to look at: into the build tree, and also to the path in
// QUORRIN_PICTURE_OUT when set (the README's picture is made by
//   QUORRIN_PICTURE_OUT=$PWD/docs/images/send2-editor.png
//     build/send2/editor/tests/quorrin_send2_editor_tests --gtest_filter='SendEditorPicture.*').
TEST (SendEditorPicture, DrawsTheBackgroundAndEveryControlInItsRectangle)
{
    namespace layout = Send2EditorLayout;
    const auto artwork = send2::bundleArtwork ();
    if (!artwork.hasLookup ())
        GTEST_SKIP () << "built without the artwork";

    send2_test::EditorFixture fixture (artwork);
    auto& editor = *fixture.editor;
    const auto picture = editor.createComponentSnapshot (editor.getLocalBounds (), true, 1.0f);

    // The background as drawn with no control on it.
    const auto background = artwork.loadImage (QuorrinSendProcessorEditor::kBackgroundResource)
                                .rescaled (editor.getWidth (), editor.getHeight ());
    ASSERT_TRUE (background.isValid ());
    const auto windowColour = juce::LookAndFeel_V4 ().findColour (juce::ResizableWindow::backgroundColourId);
    for (auto [x, y] : {std::pair{10, 10}, std::pair{400, 20}, std::pair{790, 590}})
    {
        EXPECT_NE (picture.getPixelAt (x, y), windowColour)
            << "background picture drawn at " << x << ", " << y;
        EXPECT_EQ (picture.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
    }

    auto changedShare = [&] (juce::Rectangle<int> area)
    { return ui_test::changedShare (picture, background, area); };
    struct Row
    {
        const char* what;
        juce::Rectangle<int> area;
    };
    // Knob areas without their value boxes (and the room the look leaves above them); the
    // gate's track is the input meter's area.
    const auto at = [] (LayoutRect place) { return place.as<juce::Rectangle<int>> (); };
    const auto bigKnob = [&] (LayoutRect place) { return at (place).withHeight (100); };
    const auto smallKnob = [&] (LayoutRect place) { return at (place).withHeight (50); };
    const Row rows[] = {{"threshold knob", bigKnob (layout::thresholdKnob)},
                        {"makeup knob", bigKnob (layout::makeupKnob)},
                        {"low gain knob", smallKnob (layout::lowShelfGainKnob)},
                        {"low freq knob", smallKnob (layout::lowShelfFreqKnob)},
                        {"peak gain knob", smallKnob (layout::peakGainKnob)},
                        {"peak freq knob", smallKnob (layout::peakFreqKnob)},
                        {"peak Q knob", smallKnob (layout::peakQKnob)},
                        {"high gain knob", smallKnob (layout::highShelfGainKnob)},
                        {"high freq knob", smallKnob (layout::highShelfFreqKnob)},
                        {"bus knob", smallKnob (layout::busKnob)},
                        {"gate over input meter", at (layout::inputMeter)},
                        {"compressor key", at (layout::compButton)},
                        {"equaliser key", at (layout::eqButton)},
                        {"pre-process key", at (layout::preProcessButton)},
                        {"send bypass key", at (layout::sendBypassButton)},
                        {"limit switch", at (layout::compLimitSwitch)},
                        {"direction switch", at (layout::directionSwitch)},
                        {"gain-reduction meter", at (layout::gainReductionMeter)},
                        // Where the README's picture shows the compressor key: the table keeps it
                        // there.
                        {"compressor key where it has always been", {69, 119, 46, 30}}};
    for (const auto& row : rows)
        EXPECT_GT (changedShare (row.area), 0.2) << row.what;

    // Value boxes under the knobs and the gate, the preset box over its recess, the two texts.
    const auto makeup = at (layout::makeupKnob);
    const Row texts[] = {
        {"preset box", at (layout::presetBox)},
        {"makeup value", makeup.withSizeKeepingCentre (layout::bigKnobValueBoxWidth, makeup.getHeight ())
                             .removeFromBottom (layout::valueBoxHeight)},
        {"gate value", at (layout::gateValueBox)},
        {"version", at (layout::versionLabel)},
        {"manual link", at (layout::manualLabel)}};
    for (const auto& row : texts)
        EXPECT_GT (changedShare (row.area), 0.05) << row.what;

    EXPECT_TRUE (ui_test::writeEditorPicture (
        picture, juce::File (QUORRIN_EDITOR_PICTURE_DIR).getChildFile ("send2-editor.png")));
}
