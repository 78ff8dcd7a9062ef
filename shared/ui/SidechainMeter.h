#pragma once

#include "FilmStripMeter.h"

/** A vertical level meter: one frame of the "GATE_" strip, 0 for -60 dB or less up to 128
    for 0 dB, drawn stretched over the component. Not opaque: the editor's background shows
    around and through the frame. The Sends show it as their input meter (InputMeter.h).
    [message thread] only.
*/
class SidechainMeter : public FilmStripMeter
{
public:
    static constexpr int kNumFrames = 129;
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;

    explicit SidechainMeter (EmbeddedResources resources);
    ~SidechainMeter () override;

    /** Shows a linear amplitude in dB. Returns true when the shown frame changed, which is
        the only case that repaints. */
    bool setLevel (float level);

    /** The frame that setLevel picks for a linear amplitude. */
    static int frameForLevel (float level) noexcept;
    /** The frame for a level in dB (clamped to minDb..maxDb, fraction dropped). */
    static int frameForDb (double db) noexcept;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainMeter)
};
