#pragma once

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

namespace editor_test
{
/** The lookahead box of either Receiver editor follows the host's transport, not the blocks:
    hosts call blocks while stopped too. A choice made while stopped reaches the host at once
    as latency. The editor has runDisplayTick and getLookaheadBox. */
template <typename Editor>
void expectLookaheadBoxFollowsTheTransport (Editor& editor, receiver2_test::Receiver& receiver)
{
    auto& processor = *receiver.processor;
    auto& box = editor.getLookaheadBox ();
    receiver2_test::prepare (processor, 48000.0, 512);

    struct Step
    {
        const char* host;
        bool known, playing; // what the play head says
        int blocks;          // blocks run in this step
        int quietMs;         // then time without a block
        bool enabled;
    };
    const Step steps[] = {
        {"stopped, calling blocks", true, false, 3, 0, true},
        {"rolling", true, true, 3, 0, false},
        {"stopped again, calling blocks", true, false, 1, 0, true},
        {"rolling, then no block for 250 ms", true, true, 1, 250, true},
        {"a play head that gives no time, calling blocks", false, false, 3, 0, false},
        {"a play head that gives no time, no block for 250 ms", false, false, 0, 250, true},
        {"stopped, calling blocks, once more", true, false, 2, 0, true},
    };
    for (const auto& step : steps)
    {
        receiver.playHead.known = step.known;
        receiver.playHead.playing = step.playing;
        for (int b = 0; b < step.blocks; ++b)
            receiver.block (512);
        receiver2_test::TestClocks::advance (step.quietMs);
        editor.runDisplayTick ();
        EXPECT_EQ (box.isEnabled (), step.enabled) << step.host;
        EXPECT_EQ (box.getAlpha (), step.enabled ? 1.0f : 0.4f) << step.host;
    }

    // Stopped, blocks coming: the user picks "200 ms*", and the host hears its latency at once.
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (receiver2_test::getReal (processor, "lookahead"), 3.0f);
    processor.runPendingLookaheadUpdate ();
    EXPECT_EQ (processor.getLatencySamples (), 9600);
    receiver.block (512);
    EXPECT_EQ (processor.getDelayLine ().getDelaySamples (), 9600) << "the delay follows at the next block";
}
} // namespace editor_test
