#include "BackgroundPainter.h"

#include "CaptionFont.h"
#include "KnobPainter.h"
#include "LevelStripPainter.h"
#include "MeterScale.h"
#include "Palette.h"

namespace
{
using Rect = juce::Rectangle<float>;
namespace palette = artwork::palette;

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

void drawPanel (juce::Graphics& g, Rect area)
{
    juce::Path shape;
    shape.addRoundedRectangle (area, 8.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 10, {0, 3}).drawForPath (g, shape);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff282828), 0, area.getY (),
                                             juce::Colour (0xff212121), 0, area.getBottom (), false));
    g.fillPath (shape);
    g.setColour (palette::panelEdge);
    g.drawRoundedRectangle (area.reduced (0.5f), 8.0f, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.drawHorizontalLine ((int) area.getY () + 2, area.getX () + 8.0f, area.getRight () - 8.0f);
}

/** A recess behind a control that draws its own opaque or translucent face. */
void drawWell (juce::Graphics& g, Rect area, float corner = 6.0f)
{
    g.setColour (palette::well);
    g.fillRoundedRectangle (area, corner);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
}

/** A caption centred over a point: small capitals, spaced. */
void caption (juce::Graphics& g, const juce::String& text, float centreX, float centreY,
              juce::Colour colour = palette::textDim, float size = 11.0f)
{
    CaptionFont::drawCentred (g, text, {centreX, centreY}, CaptionFont::at (size, 0.14f), colour, 0.25f);
}

/** A caption ending or starting at an x position. */
void sideCaption (juce::Graphics& g, const juce::String& text, float x, float centreY, bool rightAligned,
                  juce::Colour colour = palette::textDim, float size = 10.0f)
{
    const auto font = CaptionFont::at (size, 0.12f);
    const float width = CaptionFont::widthOf (font, text) + 8.0f;
    const Rect area (rightAligned ? x - width : x, centreY - size, width, size * 2.0f);
    CaptionFont::drawIn (g, text, area,
                         rightAligned ? juce::Justification::centredRight : juce::Justification::centredLeft,
                         font, colour, 0.2f);
}

/** A caption over a control's bounds, `above` pixels above its top. */
void captionOver (juce::Graphics& g, const juce::String& text, Rect control, float above = 9.0f)
{
    caption (g, text, control.getCentreX (), control.getY () - above);
}

/** The numbers 1 to 4 around a four-step knob (the receiver or bus choice), at the angles of
    the small-knob frames that the looks show for the four choices. */
void drawStepNumbers (juce::Graphics& g, Rect knob)
{
    const int stepFrames[] = {19, 43, 85, 107};
    const auto dial = knob.withHeight (knob.getHeight () - 18.0f); // the text box sits below
    const auto font = CaptionFont::at (9.5f);
    for (int step = 0; step < 4; ++step)
    {
        const auto at = dial.getCentre ().getPointOnCircumference (
            dial.getWidth () * 0.62f, KnobPainter::angleFor (stepFrames[step] / 128.0));
        CaptionFont::drawCentred (g, juce::String (step + 1), at, font, palette::textDim, 0.2f);
    }
}

/** dB marks beside a level meter, at the heights where the meter and its handle show them. */
void drawLevelScale (juce::Graphics& g, Rect meter)
{
    const auto font = CaptionFont::at (9.5f);
    for (const int db : {0, -6, -12, -18, -24, -30, -40, -50, -60})
    {
        const float y = LevelStripPainter::yFor (meter, MeterScale::levelFraction (db));
        g.setColour (palette::textFaint);
        g.fillRect (meter.getX () - 4.0f, y - 0.5f, 4.0f, 1.0f);
        CaptionFont::drawIn (g, juce::String (db), {meter.getX () - 34.0f, y - 7.0f, 28.0f, 14.0f},
                             juce::Justification::centredRight, font, palette::textDim, 0.15f);
    }
}

} // namespace

juce::Image BackgroundPainter::receiverTwo (int width, int height)
{
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 92.0f, "RECEIVE+", "QUORRIN PLUS");

    // Input column: sync, bypass, receiver number, voice level with the threshold over it.
    drawPanel (g, {22, 106, 132, 462});
    captionOver (g, "SYNC", {67, 130, 46, 30});
    captionOver (g, "BYPASS", {67, 183, 46, 30});
    captionOver (g, "RECEIVER", {63, 248, 52, 72}, 10.0f);
    drawStepNumbers (g, {63, 248, 52, 72});
    drawLevelScale (g, {69, 329, 36, 200});
    caption (g, "THRESHOLD", 87, 556);

    // Envelope.
    drawPanel (g, {212, 106, 126, 244});
    captionOver (g, "ATTACK", {249, 154, 52, 72}, 12.0f);
    captionOver (g, "RELEASE", {249, 259, 52, 72}, 10.0f);

    // Presets and the meter with its source switch.
    drawPanel (g, {356, 100, 248, 250});
    drawWell (g, Rect (379, 183, 201, 135).expanded (4.0f));
    captionOver (g, "METER", {379, 183, 201, 135}, 13.0f);
    sideCaption (g, "REDUCTION", 460, 337, true);
    sideCaption (g, "CARVE", 499, 337, false);

    // Output: lookahead and amount.
    drawPanel (g, {616, 100, 170, 250});
    captionOver (g, "LOOKAHEAD", {644, 140, 64, 18}, 10.0f);
    captionOver (g, "AMOUNT", {622, 187, 107, 126}, 6.0f);

    // Carve band.
    drawPanel (g, {212, 368, 574, 192});
    sideCaption (g, "EQ CARVE", 448, 402, true, palette::text, 11.0f);
    captionOver (g, "FREQUENCY", {248, 482, 52, 72}, 10.0f);
    captionOver (g, "DEPTH", {453, 482, 52, 72}, 10.0f);
    captionOver (g, "WIDTH", {646, 482, 52, 72}, 10.0f);
    return canvas.image;
}

juce::Image BackgroundPainter::sendTwo (int width, int height)
{
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 92.0f, "SEND+", "QUORRIN PLUS");

    // Compressor.
    drawPanel (g, {22, 102, 620, 210});
    sideCaption (g, "COMPRESSOR", 121, 134, false, palette::text, 11.0f);
    captionOver (g, "THRESHOLD", {38, 164, 107, 126}, 5.0f);
    captionOver (g, "LIMIT", {159, 281, 29, 16}, 8.0f);
    drawWell (g, Rect (216, 157, 201, 135).expanded (4.0f));
    caption (g, "GAIN REDUCTION", 316.5f, 302);
    captionOver (g, "MAKEUP", {472, 164, 107, 126}, 5.0f);

    // Equaliser and the order switch.
    drawPanel (g, {22, 324, 620, 244});
    sideCaption (g, "EQUALISER", 326, 347, true, palette::text, 11.0f);
    // The order switch lights when the equaliser runs first.
    sideCaption (g, "EQ FIRST", 464, 345, false);
    captionOver (g, "LOW GAIN", {62, 370, 52, 72}, 8.0f);
    captionOver (g, "LOW FREQ", {62, 474, 52, 72}, 8.0f);
    captionOver (g, "PEAK GAIN", {228, 370, 52, 72}, 8.0f);
    captionOver (g, "PEAK FREQ", {228, 474, 52, 72}, 8.0f);
    captionOver (g, "Q", {332, 474, 52, 72}, 8.0f);
    captionOver (g, "HIGH GAIN", {502, 370, 52, 72}, 8.0f);
    captionOver (g, "HIGH FREQ", {502, 474, 52, 72}, 8.0f);

    // Sending: measuring point, send bypass, bus, gate over the voice level.
    drawPanel (g, {654, 102, 130, 466});
    captionOver (g, "PRE-PROCESS", {690, 133, 46, 30}, 10.0f);
    captionOver (g, "SEND BYPASS", {690, 183, 46, 30}, 10.0f);
    captionOver (g, "BUS", {683, 250, 52, 72}, 9.0f);
    drawStepNumbers (g, {683, 250, 52, 72});
    drawLevelScale (g, {692, 333, 36, 200});
    caption (g, "GATE", 710, 557);
    return canvas.image;
}

juce::Image BackgroundPainter::receiverOne (int width, int height)
{
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 88.0f, "RECEIVE-", "QUORRIN");

    // Receiver number and the envelope (the look prints the threshold scale itself).
    drawPanel (g, {18, 98, 286, 96});
    caption (g, "RECEIVER", 161, 110);
    drawPanel (g, {18, 200, 286, 336});

    // Presets and amount.
    drawPanel (g, {322, 98, 356, 438});
    caption (g, "PRESETS", 504.5f, 130);

    // Settings sync, lookahead, meter and bypass.
    drawPanel (g, {694, 98, 290, 438});
    drawWell (g, Rect (708, 239, 250, 162).expanded (4.0f));
    caption (g, "GAIN REDUCTION", 833, 414);
    return canvas.image;
}

juce::Image BackgroundPainter::sendOne (int width, int height)
{
    Canvas canvas (width, height);
    auto& g = canvas.g;
    drawHeader (g, (float) width, 96.0f, "SEND-", "QUORRIN", true);

    drawPanel (g, {22, 108, 289, 98});
    caption (g, "BUS", 166, 122);

    drawPanel (g, {80, 222, 173, 306});
    drawLevelScale (g, {145, 256, 40, 224});
    return canvas.image;
}
