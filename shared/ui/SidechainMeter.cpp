/*
 * Turns a linear level into dB, the dB into a frame number, and hands that to the base class to
 * show.
 */
#include "SidechainMeter.h"

#include <cmath>

SidechainMeter::SidechainMeter (EmbeddedResources resources)
    : FilmStripMeter (resources, "GATE_", 5, kNumFrames, 0)
{
    setOpaque (false);
}

SidechainMeter::~SidechainMeter () = default;

int SidechainMeter::frameForLevel (float level) noexcept
{
    // NaN fails the comparison and shows silence; infinity is clamped below.
    double db = minDb;
    if (level > 0.0f)
        db = 20.0 * std::log10 (std::min (static_cast<double> (level), 1.0e6));
    return frameForDb (db);
}

int SidechainMeter::frameForDb (double db) noexcept
{
    // Negated so that NaN also becomes minDb.
    if (!(db >= minDb))
        db = minDb;
    db = std::min (db, static_cast<double> (maxDb));

    // -30 dB gives 30 / 60 * 128 = 64; -0.1 dB gives 127.8 and so 127.
    const auto frame = static_cast<int> ((db - minDb) / (maxDb - minDb) * 128.0);
    return juce::jlimit (0, kNumFrames - 1, frame);
}

bool SidechainMeter::setLevel (float level)
{
    return showFrame (frameForLevel (level));
}
