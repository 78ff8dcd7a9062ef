#include "LevelStripPainter.h"

#include "CaptionFont.h"
#include "MeterScale.h"
#include "Palette.h"

#include <cmath>

namespace
{
constexpr int kSegments = 40;

juce::Colour segmentColour (double db)
{
    if (db >= -6.0)
        return artwork::palette::red;
    if (db >= -18.0)
        return artwork::palette::amber;
    return artwork::palette::green;
}

// The first-edition look draws the threshold frame 255 pixels high and its scale image into
// a 186-pixel box 33 pixels below the frame's top; the proportions below come from there.
constexpr float kFrameDrawnHeight = 255.0f;
constexpr float kScaleTop = 33.0f;
constexpr float kScaleDrawnHeight = 186.0f;
constexpr float kScaleMarginFraction = 10.0f / 305.0f; // of the scale image's height

float scaleYInScaleImage (float imageHeight, double proportion)
{
    const float margin = imageHeight * kScaleMarginFraction;
    return margin + (float) (1.0 - proportion) * (imageHeight - 2.0f * margin);
}

float scaleYInFrame (float frameHeight, double proportion)
{
    // Same point as in the scale image, carried through both images' drawn placement.
    const float drawn = kScaleTop + scaleYInScaleImage (kScaleDrawnHeight, proportion);
    return drawn * frameHeight / kFrameDrawnHeight;
}
} // namespace

juce::Rectangle<float> LevelStripPainter::trackIn (juce::Rectangle<float> area)
{
    return {area.getX () + area.getWidth () * 0.25f, area.getY () + area.getHeight () * 0.02f,
            area.getWidth () * 0.5f, area.getHeight () * 0.96f};
}

float LevelStripPainter::yFor (juce::Rectangle<float> area, double fraction)
{
    const auto track = trackIn (area);
    return track.getBottom () - (float) juce::jlimit (0.0, 1.0, fraction) * track.getHeight ();
}

juce::Image LevelStripPainter::levelFrame (int width, int height, int frame)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    const auto track = trackIn (area);
    const float corner = track.getWidth () * 0.18f;

    g.setColour (artwork::palette::well);
    g.fillRoundedRectangle (track.expanded (track.getWidth () * 0.08f), corner);

    const double lit = (double) frame / MeterScale::kLastLevelFrame;
    const float gap = juce::jmax (1.0f, track.getHeight () * 0.004f);
    const auto inner = track.reduced (track.getWidth () * 0.1f, 0.0f);
    for (int i = 0; i < kSegments; ++i)
    {
        const double from = (double) i / kSegments;
        const double to = (double) (i + 1) / kSegments;
        const auto segment = juce::Rectangle<float>::leftTopRightBottom (
            inner.getX (), yFor (area, to) + gap * 0.5f, inner.getRight (), yFor (area, from) - gap * 0.5f);
        const auto colour = segmentColour (MeterScale::kLevelFloorDb * (1.0 - from));

        g.setColour (colour.withAlpha (0.12f));
        g.fillRect (segment);
        if (lit > from)
        {
            const float top = juce::jmax (segment.getY (), yFor (area, lit));
            g.setColour (colour);
            g.fillRect (segment.withTop (top));
        }
    }
    return image;
}

juce::Image LevelStripPainter::handleFrame (int width, int height, double fraction)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    const auto track = trackIn (area);
    const float y = yFor (area, fraction);

    // The part of the meter under the handle is dimmed: levels there are let through
    // untouched (threshold) or silenced (gate).
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (
        juce::Rectangle<float>::leftTopRightBottom (track.getX (), y, track.getRight (), track.getBottom ()));

    const float pointerHeight = height * 0.036f;
    const float pointerWidth = width * 0.2f;
    juce::Path pointers;
    pointers.addTriangle (0.0f, y - pointerHeight / 2, pointerWidth, y, 0.0f, y + pointerHeight / 2);
    pointers.addTriangle ((float) width, y - pointerHeight / 2, width - pointerWidth, y, (float) width,
                          y + pointerHeight / 2);
    const float lineThickness = juce::jmax (1.5f, height * 0.006f);

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (track.getX (), y - lineThickness, track.getWidth (), lineThickness * 2.0f);
    g.strokePath (pointers, juce::PathStrokeType (lineThickness));
    g.setColour (artwork::palette::text);
    g.fillPath (pointers);
    g.fillRect (track.getX () - 1.0f, y - lineThickness / 2, track.getWidth () + 2.0f, lineThickness);
    return image;
}

juce::Image LevelStripPainter::scaledThresholdFrame (int width, int height, int frame)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const double proportion = (double) frame / MeterScale::kLastLevelFrame;
    const float w = (float) width;
    const float top = scaleYInFrame ((float) height, 1.0);
    const float bottom = scaleYInFrame ((float) height, 0.0);
    const float y = scaleYInFrame ((float) height, proportion);

    // Two rails either side of the printed scale, lit from the bottom up to the threshold.
    const float railWidth = w * 0.07f;
    const float rails[] = {w * 0.17f, w * 0.83f - railWidth};
    for (const float x : rails)
    {
        const juce::Rectangle<float> rail (x, top - 2.0f, railWidth, bottom - top + 4.0f);
        g.setColour (artwork::palette::well);
        g.fillRoundedRectangle (rail.expanded (1.0f), railWidth * 0.5f);
        g.setColour (artwork::palette::accent.withAlpha (0.85f));
        g.fillRoundedRectangle (rail.withTop (y), railWidth * 0.5f);
    }

    // Pointers from the rails towards the scale, joined by a fine line across it.
    const float pointerHeight = height * 0.055f;
    juce::Path pointers;
    pointers.addTriangle (w * 0.05f, y - pointerHeight / 2, w * 0.3f, y, w * 0.05f, y + pointerHeight / 2);
    pointers.addTriangle (w * 0.95f, y - pointerHeight / 2, w * 0.7f, y, w * 0.95f, y + pointerHeight / 2);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.strokePath (pointers, juce::PathStrokeType (1.5f));
    g.setColour (artwork::palette::text);
    g.fillPath (pointers);
    g.setColour (artwork::palette::text.withAlpha (0.55f));
    g.fillRect (w * 0.3f, y - 0.5f, w * 0.4f, 1.0f);
    return image;
}

float LevelStripPainter::thresholdScaleY (float top, double proportion)
{
    return top + kScaleTop + scaleYInScaleImage (kScaleDrawnHeight, proportion);
}

juce::Image LevelStripPainter::thresholdScale (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const float w = (float) width;
    const float h = (float) height;

    // The look squeezes this image to about 61 % of its height and widens it a little, so
    // the numbers are drawn stretched by the inverse to come out upright.
    const float drawnWidth = std::trunc (std::trunc (w * (kFrameDrawnHeight / h)) * 1.33f);
    const float stretch = (drawnWidth / w) * (h / kScaleDrawnHeight);

    // Numbers only, as large as the widest fits; a true minus sign, not a hyphen.
    const auto& minus = CaptionFont::minusSign ();
    auto font = CaptionFont::at (w * 0.5f);
    const float widest = CaptionFont::widthOf (font, minus + "50");
    if (widest > w * 0.98f)
        font = CaptionFont::at (font.getHeight () * w * 0.98f / widest);

    for (int db = -50; db <= 0; db += 10)
    {
        const float y = scaleYInScaleImage (h, MeterScale::thresholdProportion (db));
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (1.0f, stretch, w * 0.5f, y));
        CaptionFont::drawCentred (g, db < 0 ? minus + juce::String (-db) : juce::String (db), {w * 0.5f, y},
                                  font, artwork::palette::text, 0.25f);
    }
    return image;
}
