/*
 * Renders a rotary control in two layers: a still background, built once per size and dot setting
 * and kept in a cache, and the moving parts, stroked onto a private copy of it. Both layers use
 * the coordinate space set up by Design and take their radii from its shorter side. One
 * position-to-angle mapping serves the dots, ring light and pointer, so they agree. The cache is
 * the only state kept between calls, and a mutex guards it.
 */
#include "KnobPainter.h"

#include "Palette.h"

#include <map>
#include <mutex>

namespace
{
// Angles run clockwise from 12 o'clock, so the sweep goes from -135° to +135° and leaves a 90° gap
// at the bottom.
constexpr float kStartAngle = -0.75f * juce::MathConstants<float>::pi;
constexpr float kEndAngle = 0.75f * juce::MathConstants<float>::pi;

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}
} // namespace

float KnobPainter::angleFor (double position)
{
    // A position outside 0 to 1 rests at a stop. Position 0.25 gives -135° + 0.25 × 270° = -67.5°,
    // and 0.5 points straight up. Position 0 gives exactly kStartAngle, which draw relies on to
    // detect an empty arc.
    return kStartAngle + (float) juce::jlimit (0.0, 1.0, position) * (kEndAngle - kStartAngle);
}

namespace
{
/** Where the knob is drawn: the shown size, mapped onto the frame's pixels. */
struct Design
{
    Design (int width, int height, const KnobPainter::Options& options)
    {
        const int w = options.shownSize.x > 0 ? options.shownSize.x : width;
        const int h = options.shownSize.y > 0 ? options.shownSize.y : height;
        // Squeezes the drawing by the inverse of the later stretch. A 100 × 100 frame shown at 200
        // × 100 gets x scale 0.5 and y scale 1: a circle 66 across becomes 33 pixels wide and 66
        // high, and is round again once stretched.
        toFrame = juce::AffineTransform::scale ((float) width / w, (float) height / h);
        side = (float) juce::jmin (w, h);
        centre = {w * 0.5f, h * 0.5f};
    }

    // Must be added to the Graphics before side and centre are used, as both are in shown-size
    // units, not frame pixels.
    juce::AffineTransform toFrame;
    float side;
    juce::Point<float> centre;
};
} // namespace

// The body, shadow, ring track and scale dots do not move: drawn once per size and copied
// under every frame.
juce::Image KnobPainter::body (int width, int height, const Options& options)
{
    static std::mutex lock;
    static std::map<juce::String, juce::Image> cache;
    // Held while drawing as well as during the lookup, so two threads asking for the same body
    // cannot both build it. Requests for other sizes wait too.
    const std::lock_guard<std::mutex> hold (lock);
    // The key must name everything the drawing below depends on. valueArc is absent because
    // nothing here reads it; an option that starts to affect the body has to be added, or frames
    // would get a body made for other settings. A new key starts with an invalid image, which
    // means not yet drawn.
    auto& cached = cache[juce::String (width) + "x" + juce::String (height) + " " +
                         options.shownSize.toString () + (options.scaleDots ? " dots" : "")];
    if (cached.isValid ())
        return cached;

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    const Design design (width, height, options);
    g.addTransform (design.toFrame);
    const float side = design.side;
    const auto centre = design.centre;

    // Scale dots outside the ring: both stops and nine steps between them.
    for (int i = 0; i <= 10 && options.scaleDots; ++i)
    {
        // At side 100 the dot centres lie 47.5 from the middle and the largest radius is 1.4, so
        // the dots reach 48.9 and stay within the half side of 50.
        const auto p = onCircle (centre, side * 0.475f, angleFor (i / 10.0));
        const float r = side * (i == 0 || i == 5 || i == 10 ? 0.014f : 0.009f);
        g.setColour (i == 0 || i == 5 || i == 10 ? artwork::palette::textDim : artwork::palette::textFaint);
        g.fillEllipse (p.x - r, p.y - r, 2 * r, 2 * r);
    }

    // Ring track.
    juce::Path track;
    track.addCentredArc (centre.x, centre.y, side * kRingRadius, side * kRingRadius, 0.0f, kStartAngle,
                         kEndAngle, true);
    g.setColour (artwork::palette::well);
    g.strokePath (track, juce::PathStrokeType (side * 0.06f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
    g.setColour (artwork::palette::panelLight.withAlpha (0.6f));
    g.strokePath (track, juce::PathStrokeType (side * 0.012f));

    // Body with a soft shadow underneath.
    const float bodyRadius = side * 0.33f;
    juce::Path bodyPath;
    bodyPath.addEllipse (centre.x - bodyRadius, centre.y - bodyRadius, 2 * bodyRadius, 2 * bodyRadius);
    // Drawn before the body, which then covers all but the part that spills out.
    juce::DropShadow (juce::Colours::black.withAlpha (0.75f), juce::roundToInt (side * 0.06f),
                      {0, juce::roundToInt (side * 0.025f)})
        .drawForPath (g, bodyPath);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4d4b4f), centre.x, centre.y - bodyRadius,
                                             juce::Colour (0xff1f1e20), centre.x, centre.y + bodyRadius,
                                             false));
    g.fillPath (bodyPath);

    // Cap: a slightly concave face inside the rim.
    const float capRadius = side * 0.265f;
    // The gradient runs dark to light, the reverse of the body's, which makes the face look
    // hollow.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff262527), centre.x, centre.y - capRadius,
                                             juce::Colour (0xff3a383c), centre.x, centre.y + capRadius,
                                             false));
    g.fillEllipse (centre.x - capRadius, centre.y - capRadius, 2 * capRadius, 2 * capRadius);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.drawEllipse (centre.x - bodyRadius + 1, centre.y - bodyRadius + 1, 2 * bodyRadius - 2,
                   2 * bodyRadius - 2, juce::jmax (1.0f, side * 0.008f));

    // A juce::Image is a counted handle to shared pixels, so callers receive the cached picture
    // itself and must copy it before drawing on it.
    cached = image;
    return cached;
}

juce::Image KnobPainter::draw (int width, int height, double position, const Options& options)
{
    // Without the copy, this frame's pointer would be painted into the cached body and show in
    // later frames.
    juce::Image image = body (width, height, options).createCopy ();
    juce::Graphics g (image);
    const Design design (width, height, options);
    g.addTransform (design.toFrame);
    const float side = design.side;
    const auto centre = design.centre;
    const float angle = angleFor (position);

    if (options.valueArc && angle > kStartAngle)
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, side * kRingRadius, side * kRingRadius, 0.0f, kStartAngle,
                             angle, true);
        g.setColour (artwork::palette::accent.withAlpha (0.22f));
        // The glow spans 0.3625 to 0.4475 of the side, just inside kRingOuterRadius. The lit
        // stroke on top is narrower than the 0.06 track, so a dark edge remains on both sides.
        g.strokePath (value, juce::PathStrokeType (side * 0.085f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
        g.setColour (artwork::palette::accent);
        g.strokePath (value, juce::PathStrokeType (side * 0.045f, juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    if (options.valueArc)
    {
        // Value mark on the ring, lit even at the left stop so the position always reads.
        const auto mark = onCircle (centre, side * kRingRadius, angle);
        const float markRadius = side * 0.034f;
        g.setColour (artwork::palette::accent.brighter (0.6f));
        g.fillEllipse (mark.x - markRadius, mark.y - markRadius, 2 * markRadius, 2 * markRadius);
    }
    else
    {
        // Without an arc the value is a lit bar across the ring, with a glow around it.
        juce::Path mark;
        mark.startNewSubPath (onCircle (centre, side * 0.36f, angle));
        mark.lineTo (onCircle (centre, side * kRingOuterRadius, angle));
        g.setColour (artwork::palette::accent.withAlpha (0.3f));
        // Rounded caps add half the stroke width, so the glow reaches 0.45 + 0.05 = 0.5 of the
        // side, the very edge of the area; a wider one could be cut off.
        g.strokePath (mark, juce::PathStrokeType (side * 0.1f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
        g.setColour (artwork::palette::accent.brighter (0.5f));
        g.strokePath (mark, juce::PathStrokeType (side * 0.05f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // Pointer on the cap.
    const auto inner = onCircle (centre, side * 0.09f, angle);
    const auto outer = onCircle (centre, side * 0.25f, angle);
    juce::Path pointer;
    pointer.startNewSubPath (inner);
    pointer.lineTo (outer);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (
        pointer,
        juce::PathStrokeType (side * 0.05f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
        juce::AffineTransform::translation (0, side * 0.008f));
    g.setColour (artwork::palette::text);
    g.strokePath (pointer, juce::PathStrokeType (side * 0.034f, juce::PathStrokeType::curved,
                                                 juce::PathStrokeType::rounded));
    return image;
}
