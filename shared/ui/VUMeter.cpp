/*
 * Maps a gain reduction in dB to a needle frame by straight-line interpolation between scale
 * points, then lets the base class show and draw that frame. frameForDb keeps no state, and
 * setValue passes its result straight to showFrame. The table must stay sorted by rising dB,
 * because the search stops at the first point not below the reading.
 */
#include "VUMeter.h"

#include <array>
#include <cmath>

VUMeter::VUMeter (EmbeddedResources resources)
    : FilmStripMeter (resources, "vu_", 4, kNumFrames, kRestFrame)
{
    setOpaque (true);
}

VUMeter::~VUMeter () = default;

int VUMeter::frameForDb (float db) noexcept
{
    struct Point
    {
        float db;
        int frame;
    };
    // The needle's scale is not linear: these points follow the printed dB marks.
    static const std::array<Point, 14> dbToFrameMap{{{0.0f, 85},
                                                     {1.0f, 74},
                                                     {2.0f, 65},
                                                     {3.0f, 57},
                                                     {4.0f, 50},
                                                     {5.0f, 43},
                                                     {6.0f, 38},
                                                     {7.0f, 33},
                                                     {10.0f, 22},
                                                     {12.0f, 16},
                                                     {15.0f, 14},
                                                     {18.0f, 11},
                                                     {20.0f, 5},
                                                     {22.0f, 0}}};

    // A reading that is not a number shows rest rather than an arbitrary needle.
    if (std::isnan (db))
        return kRestFrame;

    // Drops the sign and caps the reading at 22 dB, so infinity ends on the last point.
    const float x = std::min (std::abs (db), dbToFrameMap.back ().db);
    size_t i = 0;
    while (i + 1 < dbToFrameMap.size () && dbToFrameMap[i].db < x)
        ++i;

    if (i == 0)
        return dbToFrameMap[0].frame;
    if (x == dbToFrameMap[i].db)
        return dbToFrameMap[i].frame;

    // 2.5 dB stops at the 3 dB point: 65 + 0.5 * (57 - 65) = 61.
    const auto& lo = dbToFrameMap[i - 1];
    const auto& hi = dbToFrameMap[i];
    const float frame = static_cast<float> (lo.frame) +
                        (x - lo.db) / (hi.db - lo.db) * static_cast<float> (hi.frame - lo.frame);
    return juce::jlimit (0, kNumFrames - 1, static_cast<int> (std::round (frame)));
}

bool VUMeter::setValue (float db)
{
    return showFrame (frameForDb (db));
}

void VUMeter::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it has to fill every pixel itself, even where no frame
    // is drawn.
    g.fillAll (juce::Colour (kBackground));

    FilmStripMeter::paint (g);
}
