#include "MeterScale.h"

#include <gtest/gtest.h>

#include <cmath>

// The strips are drawn so that frame n shows what the editors mean by frame n. These rows
// are the editors' own examples; a drift in the drawing's copy of the rules shows here.
TEST (MeterScaleTest, ReductionFramesFollowTheMetersTable)
{
    struct Row
    {
        double db;
        int frame;
    };
    const Row rows[] = {{0.0, 85}, {2.5, 61}, {8.5, 28},  {40.0, 0},  {-6.0, 38},
                        {6.0, 38}, {22.0, 0}, {100.0, 0}, {15.0, 14}, {1.0, 74}};
    for (const auto& row : rows)
        EXPECT_EQ (MeterScale::reductionFrameForDb (row.db), row.frame) << row.db << " dB";
}

TEST (MeterScaleTest, GateAndThresholdFramesMapBackToTheirOwnFrame)
{
    EXPECT_DOUBLE_EQ (MeterScale::gateDbForFrame (0), -60.0);
    EXPECT_DOUBLE_EQ (MeterScale::gateDbForFrame (64), -30.0);
    EXPECT_DOUBLE_EQ (MeterScale::gateDbForFrame (128), 0.0);
    EXPECT_DOUBLE_EQ (MeterScale::thresholdDbForFrame (0), -50.0);
    EXPECT_DOUBLE_EQ (MeterScale::thresholdDbForFrame (128), 0.0);

    // The threshold slider picks frame = trunc(proportion × 128); the value a frame is drawn
    // for must pick that same frame again.
    for (int frame = 0; frame <= MeterScale::kLastLevelFrame; ++frame)
    {
        const double proportion = MeterScale::thresholdProportion (MeterScale::thresholdDbForFrame (frame));
        EXPECT_EQ ((int) std::floor (proportion * 128.0 + 1e-9), frame);
    }

    // A level shown by the meter strip and a gate at that level sit at one height.
    EXPECT_DOUBLE_EQ (MeterScale::levelFraction (MeterScale::gateDbForFrame (96)), 96.0 / 128.0);
    EXPECT_DOUBLE_EQ (MeterScale::levelFraction (-70.0), 0.0);
    EXPECT_DOUBLE_EQ (MeterScale::levelFraction (6.0), 1.0);
}
