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
const juce::Point<float> kPivot{198.5f, 302.0f};
const juce::Rectangle<float> kFace{6.0f, 6.0f, 385.0f, 245.0f};
constexpr float kSweep = juce::MathConstants<float>::pi * 48.0f / 180.0f;
constexpr float kScaleRadius = 214.0f;
constexpr float kArcRadius = 196.0f;

juce::AffineTransform designToImage (int width, int height)
{
    return juce::AffineTransform::scale (width / kDesignWidth, height / kDesignHeight);
}

juce::Colour zoneColour (double db)
{
    if (db < 6.0)
        return artwork::palette::green;
    if (db < 12.0)
        return artwork::palette::amber;
    return artwork::palette::red;
}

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
    return -kSweep + (float) (frame / MeterScale::kLastReductionFrame) * 2.0f * kSweep;
}

juce::Image VuMeterPainter::face (int width, int height)
{
    static std::mutex lock;
    static std::map<std::pair<int, int>, juce::Image> cache;
    const std::lock_guard<std::mutex> hold (lock);
    auto& cached = cache[{width, height}];
    if (cached.isValid ())
        return cached;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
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
    g.strokePath (arcBetween (0, MeterScale::kLastReductionFrame, kScaleRadius), juce::PathStrokeType (1.6f));

    // Marks at the points of the frame table and a few between them; numbers where they fit.
    struct Mark
    {
        double db;
        bool labelled;
    };
    const Mark marks[] = {{0, true},  {1, true},   {2, true},  {3, true},  {4, true},  {5, true},
                          {6, true},  {7, true},   {8, false}, {9, false}, {10, true}, {12, false},
                          {15, true}, {18, false}, {20, true}, {22, false}};
    const auto labelFont = CaptionFont::at (19.0f);
    for (const auto& mark : marks)
    {
        const float angle = angleForFrame (MeterScale::reductionFrameExact (mark.db));
        const auto a = kPivot.getPointOnCircumference (kScaleRadius, angle);
        const auto b = kPivot.getPointOnCircumference (kScaleRadius + (mark.labelled ? 15.0f : 9.0f), angle);
        g.setColour (mark.labelled ? artwork::palette::text : artwork::palette::textDim);
        g.drawLine ({a, b}, mark.labelled ? 2.2f : 1.5f);
        if (mark.labelled)
            CaptionFont::drawCentred (g, juce::String ((int) mark.db),
                                      kPivot.getPointOnCircumference (kScaleRadius + 30.0f, angle), labelFont,
                                      artwork::palette::text, 0.35f);
    }

    cached = image;
    return cached;
}

juce::Image VuMeterPainter::draw (int width, int height, int frame)
{
    juce::Image image = face (width, height).createCopy ();
    juce::Graphics g (image);
    g.addTransform (designToImage (width, height));
    g.reduceClipRegion (kFace.reduced (2.0f).toNearestInt ());

    // Lit arc from 0 dB down to the needle, coloured by the zone each part lies in.
    const double zoneEdges[] = {0.0, 6.0, 12.0, MeterScale::kMaxReductionDb};
    for (int i = 0; i < 3; ++i)
    {
        const double from = juce::jmax ((double) frame, MeterScale::reductionFrameExact (zoneEdges[i + 1]));
        const double to = MeterScale::reductionFrameExact (zoneEdges[i]);
        if (from < to)
        {
            const auto colour = zoneColour (zoneEdges[i]);
            g.setColour (colour.withAlpha (0.25f));
            g.strokePath (arcBetween (from, to, kArcRadius), juce::PathStrokeType (16.0f));
            g.setColour (colour);
            g.strokePath (arcBetween (from, to, kArcRadius), juce::PathStrokeType (8.0f));
        }
    }

    // Needle with its shadow.
    const float angle = angleForFrame (frame);
    const auto root = kPivot.getPointOnCircumference (70.0f, angle);
    const auto tip = kPivot.getPointOnCircumference (kScaleRadius + 12.0f, angle);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawLine ({root.translated (3.0f, 4.0f), tip.translated (3.0f, 4.0f)}, 3.5f);
    g.setColour (juce::Colour (0xfff6f1e7));
    g.drawLine ({root, tip}, 2.8f);

    // Hood over the pivot, carrying the unit.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xff2e2c30), 0, 205, juce::Colour (0xff1a191b), 0, 251, false));
    g.fillEllipse (kPivot.x - 62.0f, 212.0f, 124.0f, 100.0f);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (kPivot.x - 62.0f, 212.0f, 124.0f, 100.0f, 1.5f);
    CaptionFont::drawCentred (g, "dB", {kPivot.x, 236.0f}, CaptionFont::at (18.0f, 0.05f),
                              artwork::palette::textDim, 0.3f);
    return image;
}
