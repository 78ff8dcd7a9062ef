/*
 * Draws frames of a needle meter for gain reduction. A static face with scale, severity band and
 * numbers is built once per size and cached under a mutex; each frame copies it and adds the lit
 * arc, needle and hub. All of it is laid out in fixed design units that a transform scales to the
 * image. Positions in dB become frame numbers through MeterScale and then angles, so marks, arcs
 * and needle share one mapping.
 */
#include "VuMeterPainter.h"

#include "CaptionFont.h"
#include "MeterScale.h"
#include "Palette.h"

#include <map>
#include <mutex>

namespace
{
// Drawn on a 397 × 257 design and scaled to the size asked for.
constexpr float kDesignWidth = 397.0f;
constexpr float kDesignHeight = 257.0f;
// The needle turns on a hub inside the face, near its bottom edge.
const juce::Point<float> kPivot{198.5f, 224.0f};
constexpr float kHubRadius = 16.0f;
const juce::Rectangle<float> kFace{6.0f, 6.0f, 385.0f, 245.0f};
// Half of the full swing: the needle moves 50° to either side of vertical.
constexpr float kSweep = juce::MathConstants<float>::pi * 50.0f / 180.0f;
constexpr float kScaleRadius = 170.0f;
constexpr float kArcRadius = 154.0f;
constexpr float kLabelRadius = kScaleRadius + 30.0f;

juce::AffineTransform designToImage (int width, int height)
{
    // The axes scale separately, so an image of another proportion than 397:257 shows a stretched
    // dial.
    return juce::AffineTransform::scale (width / kDesignWidth, height / kDesignHeight);
}

/** Line and type weight for a size: small strips are enlarged by the editor that shows
    them, so their lines are drawn heavier to keep at least two pixels at any size. */
float weightFor (int width)
{
    // Cancels the shrinking of narrow images: below about 357 pixels a line of design thickness t
    // comes out some 0.9 t pixels wide. At width 100 the weight is 3.57, so a 2.4 line becomes 8.6
    // units, or about 2.2 pixels. Wider images use weight 1.
    return juce::jmax (1.0f, 0.9f * kDesignWidth / (float) width);
}

juce::Colour zoneColour (double db)
{
    // Each limit belongs to the zone above it: 6 dB is amber and 12 dB is red. Callers pass a
    // zone's lower edge to get that zone's colour.
    if (db < 6.0)
        return artwork::palette::green;
    if (db < 12.0)
        return artwork::palette::amber;
    return artwork::palette::red;
}

// Frames must be given in rising order for a clockwise arc. Since frames fall as dB rise, the
// larger reduction comes first.
juce::Path arcBetween (double fromFrame, double toFrame, float radius)
{
    juce::Path arc;
    arc.addCentredArc (kPivot.x, kPivot.y, radius, radius, 0.0f, VuMeterPainter::angleForFrame (fromFrame),
                       VuMeterPainter::angleForFrame (toFrame), true);
    return arc;
}
} // namespace

float VuMeterPainter::angleForFrame (double frame)
{
    // Frame 0 gives -50° (full reduction, left), 42.5 gives 0° and 85 gives +50° (no reduction,
    // right). Nothing is clamped, so a frame outside 0 to 85 points past the scale.
    return -kSweep + (float) (frame / MeterScale::kLastReductionFrame) * 2.0f * kSweep;
}

juce::Image VuMeterPainter::face (int width, int height)
{
    static std::mutex lock;
    static std::map<std::pair<int, int>, juce::Image> cache;
    const std::lock_guard<std::mutex> hold (lock);
    // Size alone is enough as a key because nothing else varies the face. The lock stays held
    // while a missing face is drawn, so it is built only once.
    auto& cached = cache[{width, height}];
    if (cached.isValid ())
        return cached;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    // The image has no alpha, so the corners outside the rounded face need a colour of their own.
    g.fillAll (artwork::palette::panelLight);
    g.addTransform (designToImage (width, height));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1f1e20), 0, kFace.getY (),
                                             juce::Colour (0xff121113), 0, kFace.getBottom (), false));
    g.fillRoundedRectangle (kFace, 10.0f);
    g.setColour (juce::Colour (0xff4c494d));
    g.drawRoundedRectangle (kFace, 10.0f, 2.0f);

    // Severity band under the scale: 0-6 dB, 6-12 dB and beyond.
    const double zoneEdges[] = {0.0, 6.0, 12.0, MeterScale::kMaxReductionDb};
    for (int i = 0; i < 3; ++i)
    {
        g.setColour (zoneColour (zoneEdges[i]).withAlpha (0.55f));
        g.strokePath (arcBetween (MeterScale::reductionFrameExact (zoneEdges[i + 1]),
                                  MeterScale::reductionFrameExact (zoneEdges[i]), kScaleRadius - 5.0f),
                      juce::PathStrokeType (4.0f));
    }
    g.setColour (artwork::palette::textDim);
    g.strokePath (arcBetween (0, MeterScale::kLastReductionFrame, kScaleRadius),
                  juce::PathStrokeType (1.6f * weightFor (width)));

    // Labelled points spread evenly enough to read; the other points of the frame table
    // get plain marks.
    const float weight = weightFor (width);
    const double labelled[] = {0, 1, 2, 3, 5, 10, 20};
    const double plain[] = {4, 6, 7, 12, 15, 18, 22};
    // Growth stops at 1.25 because the label angles are fixed. At width 100 an uncapped weight
    // would ask for type about 89 units high, while the centres of 0 and 1 are only some 45 units
    // apart.
    const auto labelFont = CaptionFont::at (25.0f * juce::jmin (weight, 1.25f));
    // Returns the angle it used, so that a label can be placed on the same ray as its mark.
    auto mark = [&] (double db, float length, float thickness, juce::Colour colour)
    {
        const float angle = angleForFrame (MeterScale::reductionFrameExact (db));
        g.setColour (colour);
        g.drawLine ({kPivot.getPointOnCircumference (kScaleRadius, angle),
                     kPivot.getPointOnCircumference (kScaleRadius + length, angle)},
                    thickness * weight);
        return angle;
    };
    for (const double db : plain)
        mark (db, 9.0f, 1.6f, artwork::palette::textDim);
    for (const double db : labelled)
        CaptionFont::drawCentred (
            g, juce::String ((int) db),
            kPivot.getPointOnCircumference (kLabelRadius, mark (db, 15.0f, 2.4f, artwork::palette::text)),
            labelFont, artwork::palette::text, 0.5f * weight);
    CaptionFont::drawCentred (g, "dB", {kPivot.x, kPivot.y - 78.0f},
                              CaptionFont::at (20.0f * juce::jmin (weight, 1.25f), 0.05f),
                              artwork::palette::textDim, 0.3f * weight);

    cached = image;
    return cached;
}

juce::Image VuMeterPainter::draw (int width, int height, int frame)
{
    // The face is shared with the cache; drawing on it directly would leave this needle in later
    // frames.
    juce::Image image = face (width, height).createCopy ();
    juce::Graphics g (image);
    g.addTransform (designToImage (width, height));
    // Set after the transform, so it is in design units. It keeps the needle and the hub's shadow
    // off the face's outline, which the copy already holds.
    g.reduceClipRegion (kFace.reduced (2.0f).toNearestInt ());

    // Lit arc from 0 dB down to the needle, coloured by the zone each part lies in.
    const double zoneEdges[] = {0.0, 6.0, 12.0, MeterScale::kMaxReductionDb};
    for (int i = 0; i < 3; ++i)
    {
        // Cuts each zone off at the needle. At frame 30 green runs from 38 to 85 and amber from 30
        // to 38, while red would run from 30 to 16 and is skipped. At frame 85 no zone is lit.
        const double from = juce::jmax ((double) frame, MeterScale::reductionFrameExact (zoneEdges[i + 1]));
        const double to = MeterScale::reductionFrameExact (zoneEdges[i]);
        if (from < to)
        {
            const auto colour = zoneColour (zoneEdges[i]);
            g.setColour (colour.withAlpha (0.25f));
            // The glow covers radii 146 to 162, just short of the face's severity band, which
            // starts at 163.
            g.strokePath (arcBetween (from, to, kArcRadius), juce::PathStrokeType (16.0f));
            g.setColour (colour);
            g.strokePath (arcBetween (from, to, kArcRadius), juce::PathStrokeType (8.0f));
        }
    }

    // Needle from the hub to just past the scale, with its shadow; the hub covers its root.
    const float weight = weightFor (width);
    const float angle = angleForFrame (frame);
    const auto root = kPivot.getPointOnCircumference (kHubRadius * 0.5f, angle);
    const auto tip = kPivot.getPointOnCircumference (kScaleRadius + 12.0f, angle);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine ({root.translated (2.5f, 3.5f), tip.translated (2.5f, 3.5f)}, 3.5f * weight);
    g.setColour (juce::Colour (0xfff6f1e7));
    g.drawLine ({root, tip}, 2.8f * weight);

    const auto hub = juce::Rectangle<float> (2 * kHubRadius, 2 * kHubRadius).withCentre (kPivot);
    juce::Path hubPath;
    hubPath.addEllipse (hub);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 8, {0, 3}).drawForPath (g, hubPath);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a474c), kPivot.x, hub.getY (),
                                             juce::Colour (0xff1c1b1d), kPivot.x, hub.getBottom (), false));
    g.fillPath (hubPath);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (hub.reduced (1.0f), 1.5f * weight);
    g.setColour (juce::Colour (0xfff6f1e7));
    g.fillEllipse (juce::Rectangle<float> (5.0f * weight, 5.0f * weight).withCentre (kPivot));
    return image;
}
