#pragma once

#include "FilmStripMeter.h"

/** The gain-reduction meter: one frame of the "vu_" strip, 85 for no reduction down to 0
    for 22 dB or more, drawn stretched over the component on its own background.
    [message thread] only.
*/
class VUMeter : public FilmStripMeter
{
public:
    static constexpr int kNumFrames = 86;
    static constexpr int kRestFrame = 85;
    static constexpr juce::uint32 kBackground = 0xff353335;

    explicit VUMeter (EmbeddedResources resources);
    ~VUMeter () override;

    /** Shows the magnitude of a reduction in dB (the sign is ignored). Returns true when the
        shown frame changed, which is the only case that repaints. */
    bool setValue (float db);

    /** The frame that setValue picks for a reduction in dB. */
    static int frameForDb (float db) noexcept;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VUMeter)
};
