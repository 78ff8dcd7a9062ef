/*
 * Plays a host's blocks through a PlayHeadFollower and checks the timeline position it returns for
 * each. FakePlayHead supplies what the host reports; where it reports nothing, the follower
 * carries on from the previous block by that block's length. One follower lives through a whole
 * row, so the order of the steps is part of the test. A last test checks how isPlaying combines
 * the play head's word with the age of the last block.
 */
#include "PlayHeadFollower.h"
#include "FakePlayHead.h"
#include "SharedAudioBusSegment.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using quorrin::kUnknownPosition;
using Transport = PlayHeadFollower::Transport;

/** What the host's play head gives for one block. */
struct Step
{
    // The first two differ in what the follower receives: a null pointer, or a play head whose
    // position is empty. With no position before them they end in different transports, unknown
    // and silent.
    enum Kind
    {
        noPlayHead,
        nothing, // a play head without information this block
        noTime,  // information, but no time on the timeline
        samples, // a time in samples
        seconds  // a time in seconds only
    } kind;
    // Milliseconds keep the rows in whole numbers: 1000 becomes 1.0 s, which at 48000 Hz is sample
    // 48000.
    std::int64_t time = 0; // samples, or milliseconds for a time in seconds
    bool playing = true;
    int numSamples = 512;
    // Rows that leave this out expect no position, as after a stop or after information without a
    // time.
    std::int64_t expected = kUnknownPosition;
};

struct HostCase
{
    const char* name;
    // Fed in order to one follower. A followed block starts where the previous one ended: 48000
    // with 256 samples gives 48256, and a block of 100 at 48512 leads to 48612.
    std::vector<Step> blocks;
    Transport transportAfter;
};

// Has to share the namespace of HostCase for GoogleTest to find it.
void PrintTo (const HostCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostBehaviour : public ::testing::TestWithParam<HostCase>
{
};

TEST_P (HostBehaviour, EveryBlockGetsTheHostsPosition)
{
    const auto& c = GetParam ();
    PlayHeadFollower follower;
    FakePlayHead head;
    int index = 0;
    for (const auto& step : c.blocks)
    {
        // Clears what the previous step set, or a step of kind nothing would repeat the old
        // position.
        head.position = {};
        if (step.kind != Step::nothing && step.kind != Step::noPlayHead)
        {
            // For noTime this stays without a time and carries just the playing flag, which stops
            // the following.
            juce::AudioPlayHead::PositionInfo info;
            info.setIsPlaying (step.playing);
            if (step.kind == Step::samples)
                info.setTimeInSamples (step.time);
            if (step.kind == Step::seconds)
                info.setTimeInSeconds ((double) step.time / 1000.0);
            head.position = info;
        }
        // A null play head does not end the following: after 100 with 64 samples, the next block
        // still gets 164.
        const auto position =
            follower.nextBlock (step.kind == Step::noPlayHead ? nullptr : &head, 48000.0, step.numSamples);
        EXPECT_EQ (position, step.expected) << "block " << index;
        ++index;
    }
    EXPECT_EQ (follower.transport (), c.transportAfter);

    // Run after each row to show that reset drops the followed position. After the first row, a
    // follower that kept it would answer 1512 + 512 = 2024 here.
    follower.reset ();
    EXPECT_EQ (follower.transport (), Transport::unknown);
    head.position = {};
    EXPECT_EQ (follower.nextBlock (&head, 48000.0, 64), kUnknownPosition)
        << "nothing to follow after a reset";
}

// Used for the end of the timeline: from 10 below it, a block of 64 has no representable end, so
// the next block expects an unknown position rather than a wrapped one.
const auto kLatestPosition = std::numeric_limits<std::int64_t>::max ();

INSTANTIATE_TEST_SUITE_P (
    Hosts, HostBehaviour,
    ::testing::Values (
        HostCase{"a position with every block",
                 {{Step::samples, 1000, true, 512, 1000}, {Step::samples, 1512, true, 512, 1512}},
                 Transport::playing},
        HostCase{"one position as the transport starts, nothing between",
                 {{Step::samples, 48000, true, 256, 48000},
                  {Step::nothing, 0, true, 256, 48256},
                  {Step::nothing, 0, true, 100, 48512},
                  {Step::nothing, 0, true, 256, 48612}},
                 Transport::playing},
        HostCase{"blocks after a stop have no position unless the host gives one",
                 {{Step::samples, 500, true, 256, 500},
                  {Step::nothing, 0, true, 256, 756},
                  {Step::samples, 900, false, 256, 900},
                  {Step::nothing, 0, true, 256},
                  {Step::samples, 900, false, 256, 900}},
                 Transport::stopped},
        HostCase{"a jump while rolling",
                 {{Step::samples, 0, true, 128, 0},
                  {Step::nothing, 0, true, 128, 128},
                  {Step::samples, 10000, true, 128, 10000},
                  {Step::nothing, 0, true, 128, 10128}},
                 Transport::playing},
        HostCase{"seconds only",
                 {{Step::seconds, 1000, true, 480, 48000}, {Step::nothing, 0, true, 480, 48480}},
                 Transport::playing},
        HostCase{"no play head", {{Step::noPlayHead}, {Step::noPlayHead}}, Transport::unknown},
        HostCase{
            "a play head that never says anything", {{Step::nothing}, {Step::nothing}}, Transport::silent},
        HostCase{
            "information without a time ends the following",
            {{Step::samples, 100, true, 64, 100}, {Step::noTime, 0, true, 64}, {Step::nothing, 0, true, 64}},
            Transport::unknown},
        HostCase{"a play head that goes away is followed on",
                 {{Step::samples, 100, true, 64, 100}, {Step::noPlayHead, 0, true, 64, 164}},
                 Transport::playing},
        HostCase{"the end of the timeline",
                 {{Step::samples, kLatestPosition - 10, true, 64, kLatestPosition - 10},
                  {Step::nothing, 0, true, 64}},
                 Transport::playing}));

// The argument to isPlaying says whether a block came recently. False overrides whatever the host
// said; true yields to the last reported playing flag, and counts as playing if there was none.
TEST (HostPlaying, ThePlayHeadsWordHoldsWhereItGaveOneElseTheLastBlocksAge)
{
    PlayHeadFollower follower;
    FakePlayHead head;
    EXPECT_TRUE (follower.isPlaying (true)) << "no word: a recent block means playing";
    EXPECT_FALSE (follower.isPlaying (false));

    juce::AudioPlayHead::PositionInfo info;
    // A time is needed as well, since information without one ends the following.
    info.setTimeInSamples (0);
    info.setIsPlaying (false);
    head.position = info;
    follower.nextBlock (&head, 48000.0, 64);
    EXPECT_FALSE (follower.isPlaying (true)) << "a host that says stopped while calling blocks";

    info.setIsPlaying (true);
    head.position = info;
    follower.nextBlock (&head, 48000.0, 64);
    EXPECT_TRUE (follower.isPlaying (true));
    EXPECT_FALSE (follower.isPlaying (false)) << "no block for 250 ms: stopped, whatever was said";

    // An empty position is no word at all, so the playing flag from the block before stays in
    // force.
    head.position = {};
    follower.nextBlock (&head, 48000.0, 64);
    EXPECT_TRUE (follower.isPlaying (true)) << "the last word stands between positions";
}
} // namespace
