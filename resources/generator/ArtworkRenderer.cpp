/*
 * Picks a painter by comparing the item's style, once any size suffix is cut off, with a fixed set
 * of names. Meter and handle styles pass the frame number on or convert it to a level, knobs get a
 * position between their stops, and keys, switches and backgrounds ignore the frame. It keeps no
 * state between calls.
 */
#include "ArtworkRenderer.h"

#include "BackgroundPainter.h"
#include "ButtonPainter.h"
#include "KnobPainter.h"
#include "LevelStripPainter.h"
#include "MeterScale.h"
#include "Palette.h"
#include "VuMeterPainter.h"

juce::Image ArtworkRenderer::render (const ArtworkItem& item)
{
    const int w = item.width;
    const int h = item.height;
    // A style may name the size the editor stretches the image to: "knob-from-one:127x111".
    const auto style = item.style.upToFirstOccurrenceOf (":", false, false);
    // Without a colon this text is empty and the size below becomes 0 by 0; "127x111" gives 127
    // and 111. Only the knob-from-one style uses it.
    const auto shownText = item.style.fromFirstOccurrenceOf (":", false, false);
    const juce::Point<int> shown (shownText.upToFirstOccurrenceOf ("x", false, false).getIntValue (),
                                  shownText.fromFirstOccurrenceOf ("x", false, false).getIntValue ());
    // Frame 32 of a strip ending at 128 gives 0.25. The test avoids dividing by zero for single
    // images, whose last frame is 0.
    const double stripPosition = item.lastFrame > 0 ? (double) item.frame / item.lastFrame : 0.0;

    if (style == "vu")
        return VuMeterPainter::draw (w, h, item.frame);
    if (style == "level")
        return LevelStripPainter::levelFrame (w, h, item.frame);
    // The frame becomes decibels first, then a height on the level scale, so equal frame steps
    // follow the gate's own mapping. The threshold style does the same with its own mapping.
    if (style == "gate")
        return LevelStripPainter::handleFrame (
            w, h, MeterScale::levelFraction (MeterScale::gateDbForFrame (item.frame)));
    if (style == "threshold")
        return LevelStripPainter::handleFrame (
            w, h, MeterScale::levelFraction (MeterScale::thresholdDbForFrame (item.frame)));
    if (style == "threshold-scaled")
        return LevelStripPainter::scaledThresholdFrame (w, h, item.frame);
    if (style == "threshold-scale")
        return LevelStripPainter::thresholdScale (w, h);
    if (style == "knob")
        return KnobPainter::draw (w, h, stripPosition, {});
    // Small knobs shared by several controls: each knob's scale is printed on the background.
    if (style == "knob-unscaled")
        return KnobPainter::draw (w, h, stripPosition, {false, true, {}});
    if (style == "knob-pointer")
        return KnobPainter::draw (w, h, stripPosition, {false, false, {}});
    if (style == "knob-from-one")
    {
        // Strips whose first shown frame is 1: frame 1 is the left stop, the last frame the
        // right stop; frame 0 is never shown and repeats the left stop.
        const double position =
            item.lastFrame > 1 ? juce::jmax (0, item.frame - 1) / (double) (item.lastFrame - 1) : 0.0;
        // With a last frame of 3, frames 0 and 1 give 0.0, frame 2 gives 0.5 and frame 3 gives
        // 1.0.
        return KnobPainter::draw (w, h, position, {true, true, shown});
    }
    if (style == "key-on")
        return ButtonPainter::key (w, h, ButtonPainter::Key::on);
    if (style == "key-off")
        return ButtonPainter::key (w, h, ButtonPainter::Key::off);
    if (style == "sync-active")
        return ButtonPainter::key (w, h, ButtonPainter::Key::syncActive);
    if (style == "sync-joined")
        return ButtonPainter::key (w, h, ButtonPainter::Key::syncJoined);
    // Both names share the branch, and the comparison in the call selects the on or off state.
    if (style == "switch-on" || style == "switch-off")
        return ButtonPainter::slideSwitch (w, h, style == "switch-on", artwork::palette::accent);
    if (style == "bypass-on" || style == "bypass-off")
        return ButtonPainter::slideSwitch (w, h, style == "bypass-on", artwork::palette::amber);
    if (style == "pad-on" || style == "pad-off")
        return ButtonPainter::pad (w, h, style == "pad-on");
    if (style == "background-receiver2")
        return BackgroundPainter::receiverTwo (w, h);
    if (style == "background-send2")
        return BackgroundPainter::sendTwo (w, h);
    if (style == "background-receiver1")
        return BackgroundPainter::receiverOne (w, h);
    if (style == "background-send1")
        return BackgroundPainter::sendOne (w, h);
    // The manifest reader does not check style names, so a misspelt one ends up here.
    return {};
}
