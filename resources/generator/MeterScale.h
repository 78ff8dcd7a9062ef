#pragma once

/** The scales that the meter and slider strips are drawn on, written once so that the
    scale marks printed on an image and the pointer drawn in each frame cannot disagree
    with the frame-choosing rules of the editors. Pure functions: [any thread]. */
class MeterScale
{
public:
    /** Last frame of the gain-reduction strip: it shows no reduction. */
    static constexpr int kLastReductionFrame = 85;
    /** Reduction in dB that frame 0 shows (and anything beyond it). */
    static constexpr double kMaxReductionDb = 22.0;

    /** The frame that the gain-reduction meter picks for a reduction of db (sign ignored),
        rounded as the meter rounds it. */
    static int reductionFrameForDb (double db);

    /** The same mapping before rounding: where a scale mark for db belongs on the strip. */
    static double reductionFrameExact (double db);

    /** Last frame of the level, gate and threshold strips. */
    static constexpr int kLastLevelFrame = 128;
    static constexpr double kLevelFloorDb = -60.0;

    /** Height of a level in dB on the level meter, 0 at -60 dB and 1 at 0 dB. */
    static double levelFraction (double db);

    /** The gate value that a gate-strip frame stands for (-60 dB at frame 0, 0 dB at 128). */
    static double gateDbForFrame (int frame);

    /** The threshold value (-50 to 0 dB, skewed by 1.2) that a threshold-strip frame stands
        for: the frame is the slider's proportion times 128, so the value is the proportion
        mapped back through the skew. */
    static double thresholdDbForFrame (int frame);

    /** The proportion (0..1) of a threshold value on the skewed -50..0 dB slider. */
    static double thresholdProportion (double db);
};
