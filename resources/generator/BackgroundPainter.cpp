#include "BackgroundPainter.h"

#include "CaptionFont.h"
#include "KnobPainter.h"
#include "LevelStripPainter.h"
#include "MeterScale.h"
#include "Palette.h"
#include "Receiver1EditorLayout.h"
#include "Receiver2EditorLayout.h"
#include "Send1EditorLayout.h"
#include "Send2EditorLayout.h"

namespace
{
using Rect = juce::Rectangle<float>;
namespace palette = artwork::palette;

/** A control's place in an editor's layout table. */
Rect at (LayoutRect place)
{
    return place.as<Rect> ();
}

/** The window with its base shading, ready to draw on. */
struct Canvas
{
    Canvas (int width, int height)
        : image (juce::Image::RGB, width, height, true)
        , g (image)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c1c1c), 0, 0, palette::windowBase, 0,
                                                 (float) height, false));
        g.fillAll ();
    }

    juce::Image image;
    juce::Graphics g;
};

/** Header band with the product's name: the role in large letters, the family beside it. */
void drawHeader (juce::Graphics& g, float width, float height, const juce::String& role,
                 const juce::String& family, bool centred = false)
{
    const Rect band (0.0f, 0.0f, width, height);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff2a2a2a), 0, 0, palette::panel, 0, height, false));
    g.fillRect (band);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (0.0f, height, width, 3.0f);
    g.setColour (palette::accent.withAlpha (0.55f));
    g.fillRect (0.0f, height - 2.0f, width, 2.0f);

    const auto roleFont = CaptionFont::at (32.0f, 0.06f);
    const auto familyFont = CaptionFont::at (14.0f, 0.32f);
    const float roleWidth = CaptionFont::widthOf (roleFont, role) + 4.0f;
    const float familyWidth = CaptionFont::widthOf (familyFont, family) + 4.0f;
    const float gap = 14.0f;
    const float markSize = 32.0f;
    const float markGap = 14.0f;
    const float total = markSize + markGap + roleWidth + gap + familyWidth;
    const float markLeft = centred ? (width - total) / 2.0f : 30.0f;
    const float left = markLeft + markSize + markGap;
    const float middle = height * 0.5f;

    // The family's mark: a level that dips and recovers, as the music does under a voice.
    const Rect mark (markLeft, middle - markSize / 2, markSize, markSize);
    g.setColour (palette::accent.withAlpha (0.12f));
    g.fillRoundedRectangle (mark, 7.0f);
    g.setColour (palette::accent);
    g.drawRoundedRectangle (mark.reduced (1.0f), 7.0f, 2.0f);
    juce::Path dip;
    const auto inner = mark.reduced (7.0f, 9.0f);
    dip.startNewSubPath (inner.getX (), inner.getY ());
    dip.lineTo (inner.getX () + inner.getWidth () * 0.22f, inner.getY ());
    dip.quadraticTo (inner.getX () + inner.getWidth () * 0.3f, inner.getBottom (), inner.getCentreX (),
                     inner.getBottom ());
    dip.quadraticTo (inner.getX () + inner.getWidth () * 0.72f, inner.getBottom (),
                     inner.getX () + inner.getWidth () * 0.8f, inner.getY ());
    dip.lineTo (inner.getRight (), inner.getY ());
    g.strokePath (dip,
                  juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    CaptionFont::drawIn (g, role, {left, middle - 22.0f, roleWidth, 44.0f}, juce::Justification::centredLeft,
                         roleFont, palette::text, 0.8f);
    CaptionFont::drawIn (g, family, {left + roleWidth + gap, middle - 10.0f, familyWidth + 8.0f, 24.0f},
                         juce::Justification::centredLeft, familyFont, palette::accent, 0.25f);
}

void fillPanel (juce::Graphics& g, const juce::Path& shape, Rect area)
{
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 10, {0, 3}).drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff282828), 0, area.getY (),
                                             juce::Colour (0xff212121), 0, area.getBottom (), false));
    g.fillPath (shape);
    g.setColour (palette::panelEdge);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

/** A panel; with `toEdge` it runs out of the window's right edge, for a column whose
    controls reach that edge. */
void drawPanel (juce::Graphics& g, Rect area, bool toEdge = false)
{
    juce::Path shape;
    shape.addRoundedRectangle (toEdge ? area.withWidth (area.getWidth () + 10.0f) : area.reduced (0.5f),
                               8.0f);
    fillPanel (g, shape, area);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.drawHorizontalLine ((int) area.getY () + 2, area.getX () + 8.0f, area.getRight () - 8.0f);
}

/** A panel with a tab on its top-left edge that carries the section's title and switch:
    `tab` is the tab's own area, `body` the panel under it. */
void drawTabbedPanel (juce::Graphics& g, Rect tab, Rect body)
{
    const float r = 8.0f;
    juce::Path shape;
    shape.startNewSubPath (tab.getX () + r, tab.getY ());
    shape.lineTo (tab.getRight () - r, tab.getY ());
    shape.quadraticTo (tab.getRight (), tab.getY (), tab.getRight (), tab.getY () + r);
    shape.lineTo (tab.getRight (), body.getY () - r);
    shape.quadraticTo (tab.getRight (), body.getY (), tab.getRight () + r, body.getY ());
    shape.lineTo (body.getRight () - r, body.getY ());
    shape.quadraticTo (body.getRight (), body.getY (), body.getRight (), body.getY () + r);
    shape.lineTo (body.getRight (), body.getBottom () - r);
    shape.quadraticTo (body.getRight (), body.getBottom (), body.getRight () - r, body.getBottom ());
    shape.lineTo (body.getX () + r, body.getBottom ());
    shape.quadraticTo (body.getX (), body.getBottom (), body.getX (), body.getBottom () - r);
    shape.lineTo (tab.getX (), tab.getY () + r);
    shape.quadraticTo (tab.getX (), tab.getY (), tab.getX () + r, tab.getY ());
    shape.closeSubPath ();
    fillPanel (g, shape, tab.getUnion (body));
}

/** A bar for the preset box and the links: darker than the panels, so it reads as the
    editor's own strip rather than part of a section. With `toEdge` it runs out of the
    window's right edge. */
void drawBar (juce::Graphics& g, Rect area, bool toEdge = false)
{
    juce::Path shape;
    if (toEdge)
        shape.addRoundedRectangle (area.getX (), area.getY (), area.getWidth () + 10.0f, area.getHeight (),
                                   8.0f);
    else
        shape.addRoundedRectangle (area.reduced (0.5f), 8.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 10, {0, 3}).drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e1e1e), 0, area.getY (),
                                             juce::Colour (0xff1a1a1a), 0, area.getBottom (), false));
    g.fillPath (shape);
    g.setColour (palette::panelEdge);
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

/** A thin upright divider between groups on a bar. */
void drawDivider (juce::Graphics& g, float x, float top, float bottom)
{
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (x, top, 1.0f, bottom - top);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (x + 1.0f, top, 1.0f, bottom - top);
}

/** A recess behind a control that draws its own opaque or translucent face. */
void drawWell (juce::Graphics& g, Rect area, float corner = 6.0f)
{
    g.setColour (palette::well);
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

/** The recess a value text box or combo box sits in: a shadowed rim just outside it, lit
    on its lower edge, so the flat box reads as set into the panel. */
void drawTextWell (juce::Graphics& g, Rect box)
{
    const auto rim = box.expanded (2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRoundedRectangle (rim, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawHorizontalLine ((int) rim.getBottom (), rim.getX () + 3.0f, rim.getRight () - 3.0f);
    g.setColour (palette::panelDark);
    g.fillRect (box);
}

/** Where the look shows a value text box under a knob or slider of `bounds`: centred,
    no wider than the control, at its bottom. */
Rect textBoxUnder (Rect bounds, float width, float height)
{
    const float w = juce::jmin (width, bounds.getWidth ());
    return {bounds.getX () + std::floor ((bounds.getWidth () - w) / 2.0f), bounds.getBottom () - height, w,
            height};
}

constexpr float kCaptionSize = 12.0f;

/** A caption centred over a point: small capitals, spaced. */
void caption (juce::Graphics& g, const juce::String& text, float centreX, float centreY,
              juce::Colour colour = palette::textDim)
{
    CaptionFont::drawCentred (g, text, {centreX, centreY}, CaptionFont::at (kCaptionSize, 0.1f), colour,
                              0.3f);
}

/** A caption ending or starting at an x position. */
void sideCaption (juce::Graphics& g, const juce::String& text, float x, float centreY, bool rightAligned,
                  juce::Colour colour = palette::textDim, float tracking = 0.1f)
{
    const auto font = CaptionFont::at (kCaptionSize, tracking);
    const float width = CaptionFont::widthOf (font, text) + 8.0f;
    const Rect area (rightAligned ? x - width : x, centreY - kCaptionSize, width, kCaptionSize * 2.0f);
    CaptionFont::drawIn (g, text, area,
                         rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft,
                         font, colour, 0.3f);
}

/** A caption over a control's bounds, its centre `above` pixels above the control's top. */
void captionOver (juce::Graphics& g, const juce::String& text, Rect control, float above = 10.0f)
{
    caption (g, text, control.getCentreX (), control.getY () - above);
}

/** A caption under a value text box. */
void captionUnder (juce::Graphics& g, const juce::String& text, Rect box, float below = 11.0f)
{
    caption (g, text, box.getCentreX (), box.getBottom () + below);
}

/** A knob of the second editions: `bounds` is the slider, whose lower 18 pixels the value
    box takes; the knob frame (frameWidth × frameHeight) is stretched over the rest. */
struct KnobPlace
{
    KnobPlace (Rect bounds, float frameWidth, float frameHeight)
        : dial (bounds.withTrimmedBottom (18.0f))
        , centre (dial.getCentre ())
        , ring (juce::jmin (dial.getWidth (), dial.getHeight () * frameWidth / frameHeight) *
                KnobPainter::kRingOuterRadius)
        , size (ring / 23.4f)
    {
    }

    static KnobPlace small (Rect bounds) { return {bounds, 106.0f, 110.0f}; }
    static KnobPlace big (Rect bounds) { return {bounds, 214.0f, 216.0f}; }

    juce::Point<float> at (float radius, double position) const
    {
        return centre.getPointOnCircumference (radius, KnobPainter::angleFor (position));
    }

    Rect dial;
    juce::Point<float> centre;
    float ring; // outer edge of the knob's lit ring
    float size; // 1 for the small knobs; marks grow with it
};

void tick (juce::Graphics& g, const KnobPlace& knob, double position, float from, float to, float width,
           juce::Colour colour)
{
    g.setColour (colour);
    g.drawLine ({knob.at (from, position), knob.at (to, position)}, width);
}

void dot (juce::Graphics& g, const KnobPlace& knob, double position, bool major)
{
    const auto p = knob.at (knob.ring + 3.0f * knob.size, position);
    const float r = (major ? 1.3f : 0.9f) * juce::jmin (knob.size, 1.6f);
    g.setColour (major ? palette::textDim : palette::textFaint);
    g.fillEllipse (p.x - r, p.y - r, 2 * r, 2 * r);
}

/** Both stops and nine steps between them, printed round a continuous knob. */
void drawContinuousScale (juce::Graphics& g, const KnobPlace& knob)
{
    for (int i = 0; i <= 10; ++i)
        dot (g, knob, i / 10.0, i == 0 || i == 5 || i == 10);
}

/** A gain knob's scale: a centre detent for 0 dB, minus and plus at the stops. */
void drawCentredScale (juce::Graphics& g, const KnobPlace& knob)
{
    for (int i = 1; i <= 9; ++i)
        if (i != 5)
            dot (g, knob, i / 10.0, false);
    const float grow = juce::jmin (knob.size, 1.6f);
    tick (g, knob, 0.5, knob.ring + 1.0f, knob.ring + 6.0f * grow, 2.0f * grow, palette::text);
    const auto font = CaptionFont::at (14.0f * juce::jmin (knob.size, 1.3f));
    CaptionFont::drawCentred (g, CaptionFont::minusSign (), knob.at (knob.ring + 5.0f * grow, -0.05), font,
                              palette::textDim, 0.4f);
    CaptionFont::drawCentred (g, "+", knob.at (knob.ring + 5.0f * grow, 1.05), font, palette::textDim, 0.4f);
}

/** A four-step knob (the receiver or bus choice): a detent and its number 1 to 4 at the
    angles of the small-knob frames that the looks show for the four choices. */
void drawStepScale (juce::Graphics& g, const KnobPlace& knob)
{
    const int stepFrames[] = {19, 43, 85, 107};
    const auto font = CaptionFont::at (12.0f);
    for (int step = 0; step < 4; ++step)
    {
        const double position = stepFrames[step] / 128.0;
        tick (g, knob, position, knob.ring + 1.0f, knob.ring + 5.5f, 2.0f, palette::text);
        CaptionFont::drawCentred (g, juce::String (step + 1), knob.at (knob.ring + 12.0f, position), font,
                                  palette::textDim, 0.3f);
    }
}

/** dB marks beside a level meter, at the heights where the meter and its handle show them.
    The bottom mark has no number: the value box under the meter sits there. */
void drawLevelScale (juce::Graphics& g, Rect meter)
{
    const auto font = CaptionFont::at (10.5f);
    for (const int db : {0, -6, -12, -18, -24, -30, -40, -50, -60})
    {
        const float y = LevelStripPainter::yFor (meter, MeterScale::levelFraction (db));
        g.setColour (palette::textFaint);
        g.fillRect (meter.getX () - 4.0f, y - 0.5f, 4.0f, 1.0f);
        if (db == -60)
            continue;
        CaptionFont::drawIn (g, db < 0 ? CaptionFont::minusSign () + juce::String (-db) : juce::String (db),
                             {meter.getX () - 36.0f, y - 7.0f, 30.0f, 14.0f},
                             juce::Justification::centredRight, font, palette::textDim, 0.2f);
    }
}

/** A named control's place. */
struct Labelled
{
    const char* name;
    Rect bounds;
};

/** The second editions' side column: two keys, the four-step knob, and the voice level
    with its handle slider over it and the slider's value box at the bottom. */
void drawSideColumn (juce::Graphics& g, Rect panel, Labelled firstKey, Labelled secondKey, Labelled steps,
                     Rect meter, Labelled valueBox)
{
    drawPanel (g, panel);
    captionOver (g, firstKey.name, firstKey.bounds);
    captionOver (g, secondKey.name, secondKey.bounds);
    captionOver (g, steps.name, steps.bounds, 17.0f);
    drawStepScale (g, KnobPlace::small (steps.bounds));
    drawTextWell (g, textBoxUnder (steps.bounds, 52, 18));
    drawLevelScale (g, meter);
    drawTextWell (g, valueBox.bounds);
    caption (g, valueBox.name, meter.getCentreX (), valueBox.bounds.getBottom () + 12.0f);
}

} // namespace

juce::Image BackgroundPainter::receiverTwo (int width, int height)
{
    namespace layout = Receiver2EditorLayout;
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 88.0f, "RECEIVE+", "QUORRIN PLUS");

    // Input column: sync, bypass, receiver number, voice level with the threshold over it.
    drawSideColumn (g, {22, 100, 132, 468}, {"SYNC", at (layout::syncButton)},
                    {"BYPASS", at (layout::bypassButton)}, {"RECEIVER", at (layout::receiverKnob)},
                    at (layout::sidechainMeter), {"THRESHOLD", at (layout::thresholdValueBox)});

    // Envelope.
    drawPanel (g, {212, 100, 126, 256});
    for (const auto& [name, knob] : {std::pair<const char*, Rect> ("ATTACK", at (layout::attackKnob)),
                                     std::pair<const char*, Rect> ("RELEASE", at (layout::releaseKnob))})
    {
        captionOver (g, name, knob, 11.0f);
        drawContinuousScale (g, KnobPlace::small (knob));
        drawTextWell (g, textBoxUnder (knob, layout::envelopeValueBoxWidth, layout::valueBoxHeight));
    }

    // The editor's own bar: presets, lookahead and the manual, out to the window's edge.
    drawBar (g, {356, 100, 444, 66}, true);
    drawTextWell (g, at (layout::presetBox));
    const auto lookahead = at (layout::lookaheadBox);
    caption (g, "LOOKAHEAD", lookahead.getCentreX (), lookahead.getY () - 11.0f);
    drawTextWell (g, lookahead);
    drawDivider (g, lookahead.getRight () + 6.0f, 112, 156);

    // The meter with its source switch.
    drawPanel (g, {356, 174, 248, 182});
    drawWell (g, at (layout::vuMeter).expanded (3.0f));
    const auto meterSwitch = at (layout::meterSwitch);
    sideCaption (g, "REDUCTION", meterSwitch.getX () - 5.0f, meterSwitch.getCentreY (), true);
    sideCaption (g, "CARVE", meterSwitch.getRight () + 5.0f, meterSwitch.getCentreY (), false);

    // Amount.
    drawPanel (g, {616, 174, 170, 182});
    const auto amountBox =
        textBoxUnder (at (layout::amountKnob), layout::amountValueBoxWidth, layout::valueBoxHeight);
    drawTextWell (g, amountBox);
    captionUnder (g, "AMOUNT", amountBox, 16.0f);

    // Carve band.
    drawPanel (g, {212, 368, 574, 192});
    const auto carveButton = at (layout::carveButton);
    sideCaption (g, "EQ CARVE", carveButton.getX () - 8.0f, carveButton.getCentreY (), true, palette::text);
    for (const auto& [name, knob] : {std::pair<const char*, Rect> ("FREQUENCY", at (layout::carveFreqKnob)),
                                     std::pair<const char*, Rect> ("DEPTH", at (layout::carveDepthKnob)),
                                     std::pair<const char*, Rect> ("WIDTH", at (layout::carveWidthKnob))})
    {
        captionOver (g, name, knob, 12.0f);
        drawContinuousScale (g, KnobPlace::small (knob));
        drawTextWell (g, textBoxUnder (knob, layout::stepValueBoxWidth, layout::valueBoxHeight));
    }
    return canvas.image;
}

juce::Image BackgroundPainter::sendTwo (int width, int height)
{
    namespace layout = Send2EditorLayout;
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 88.0f, "SEND+", "QUORRIN PLUS");

    // Compressor: its switch and title on a tab, the preset bar beside the tab.
    drawTabbedPanel (g, {22, 100, 186, 48}, {22, 148, 620, 164});
    const auto compButton = at (layout::compButton);
    sideCaption (g, "COMPRESSOR", compButton.getRight () + 3.0f, compButton.getCentreY (), false,
                 palette::text, 0.02f);
    drawBar (g, {212, 100, 430, 42});
    drawTextWell (g, at (layout::presetBox));
    drawDivider (g, 520, 110, 134);

    // The big knobs carry no scale of their own in this set (threshold is an amount, makeup
    // a gain around 0 dB): each gets its own here.
    const auto threshold = at (layout::thresholdKnob);
    drawContinuousScale (g, KnobPlace::big (threshold));
    const auto thresholdBox = textBoxUnder (threshold, layout::bigKnobValueBoxWidth, layout::valueBoxHeight);
    drawTextWell (g, thresholdBox);
    captionUnder (g, "THRESHOLD", thresholdBox);
    captionOver (g, "LIMIT", at (layout::compLimitSwitch), 9.0f);
    const auto meter = at (layout::gainReductionMeter);
    drawWell (g, meter.expanded (3.0f));
    caption (g, "GAIN REDUCTION", meter.getCentreX (), meter.getBottom () + 9.0f);
    const auto makeup = at (layout::makeupKnob);
    drawCentredScale (g, KnobPlace::big (makeup));
    const auto makeupBox = textBoxUnder (makeup, layout::bigKnobValueBoxWidth, layout::valueBoxHeight);
    drawTextWell (g, makeupBox);
    captionUnder (g, "MAKEUP", makeupBox);

    // Equaliser and the order switch.
    drawPanel (g, {22, 324, 620, 244});
    // Short, so it stays clear of the gain knob's caption under it.
    const auto eqButton = at (layout::eqButton);
    sideCaption (g, "EQ", eqButton.getX () - 6.0f, eqButton.getCentreY (), true, palette::text);
    // The order switch lights when the equaliser runs first.
    captionUnder (g, "EQ FIRST", at (layout::directionSwitch), 10.0f);
    struct EqKnob
    {
        const char* name;
        Rect bounds;
        bool gain;
    };
    const EqKnob eqKnobs[] = {{"LOW GAIN", at (layout::lowShelfGainKnob), true},
                              {"LOW FREQ", at (layout::lowShelfFreqKnob), false},
                              {"PEAK GAIN", at (layout::peakGainKnob), true},
                              {"PEAK FREQ", at (layout::peakFreqKnob), false},
                              {"Q", at (layout::peakQKnob), false},
                              {"HIGH GAIN", at (layout::highShelfGainKnob), true},
                              {"HIGH FREQ", at (layout::highShelfFreqKnob), false}};
    for (const auto& knob : eqKnobs)
    {
        captionOver (g, knob.name, knob.bounds, 10.0f);
        if (knob.gain)
            drawCentredScale (g, KnobPlace::small (knob.bounds));
        else
            drawContinuousScale (g, KnobPlace::small (knob.bounds));
        drawTextWell (g, textBoxUnder (knob.bounds, layout::eqValueBoxWidth, layout::valueBoxHeight));
    }

    // Sending: measuring point, send bypass, bus, gate over the voice level.
    drawSideColumn (g, {654, 100, 130, 468}, {"PRE-PROCESS", at (layout::preProcessButton)},
                    {"SEND BYPASS", at (layout::sendBypassButton)}, {"BUS", at (layout::busKnob)},
                    at (layout::inputMeter), {"GATE", at (layout::gateValueBox)});
    return canvas.image;
}

juce::Image BackgroundPainter::receiverOne (int width, int height)
{
    namespace layout = Receiver1EditorLayout;
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 88.0f, "RECEIVE-", "QUORRIN");

    // Receiver number and the envelope.
    drawPanel (g, {18, 98, 286, 96});
    const auto selector = at (layout::receiverSelector);
    caption (g, "RECEIVER", selector.getCentreX (), selector.getY () - 10.0f);
    drawPanel (g, {18, 200, 286, 336});
    drawTextWell (g, textBoxUnder (at (layout::attackKnob), layout::valueBoxWidth, layout::valueBoxHeight));
    drawTextWell (g, textBoxUnder (at (layout::releaseKnob), layout::valueBoxWidth, layout::valueBoxHeight));

    // The threshold's scale ticks, outside the slider's rails (the look prints the numbers
    // between them); every 10 dB longer than the 5 dB steps between.
    const auto threshold = at (layout::thresholdSlider);
    for (int db = -50; db <= 0; db += 5)
    {
        const float y =
            LevelStripPainter::thresholdScaleY (threshold.getY (), MeterScale::thresholdProportion (db));
        const bool major = db % 10 == 0;
        const float length = major ? 8.0f : 5.0f;
        g.setColour (major ? palette::textDim : palette::textFaint);
        g.fillRect (threshold.getX () + 14.0f - length, y - 0.75f, length, 1.5f);
        g.fillRect (threshold.getX () + 66.0f, y - 0.75f, length, 1.5f);
    }
    drawTextWell (g, textBoxUnder (threshold, layout::valueBoxWidth, layout::valueBoxHeight));

    // Presets and amount: the caption over the box and its save button.
    drawPanel (g, {322, 98, 356, 438});
    const auto presets = at (layout::presetBox).getUnion (at (layout::saveButton));
    caption (g, "PRESETS", presets.getCentreX (), presets.getY () - 15.0f);
    drawTextWell (g, at (layout::presetBox));
    drawTextWell (g, textBoxUnder (at (layout::amountKnob), layout::valueBoxWidth, layout::valueBoxHeight));

    // Settings sync, lookahead, meter, bypass and the manual link, which reaches the
    // window's edge.
    drawPanel (g, {694, 98, 306, 438}, true);
    drawTextWell (g, at (layout::lookaheadBox));
    const auto meter = at (layout::vuMeter);
    drawWell (g, meter.expanded (4.0f));
    caption (g, "GAIN REDUCTION", meter.getCentreX (), meter.getBottom () + 14.0f);
    return canvas.image;
}

juce::Image BackgroundPainter::sendOne (int width, int height)
{
    namespace layout = Send1EditorLayout;
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 96.0f, "SEND-", "QUORRIN", true);

    drawPanel (g, {22, 108, 289, 98});
    // Over the bus buttons, at the window's middle.
    caption (g, "BUS", (float) (layout::width / 2), layout::sendSelector.y - 15.0f);

    drawPanel (g, {80, 222, 173, 306});
    drawLevelScale (g, at (layout::inputMeter));
    drawTextWell (g, at (layout::gateValueBox));
    return canvas.image;
}
