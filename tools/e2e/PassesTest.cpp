// Hosts play the same positions again and again: a replay after an edit, a loop, a lookahead
// changed between two runs, a stopped transport with live input. Through the real bundles in
// our host, without preparing again between passes (as LV2 hosts do not), a Receiver hears the
// voice of the pass it is in and nothing of the passes before. Prints the figures of every case.

#include "CycleDuet.h"
#include "LoadedDuet.h"
#include "PassCheck.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

// A namespace of its own: the sources of this program compile in batches (unity build).
namespace passes_test
{
constexpr double kRate = 48000.0;
constexpr double kAmountDb = 15.0;
constexpr std::int64_t kStretch = 2'000'000; // where on the timeline the scenes lie

int samplesOf (int ms)
{
    return (int) std::llround (ms * 0.001 * kRate);
}

const char* const kChoices[] = {"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"};
const int kChoiceMs[] = {0, 50, 100, 200, 500, 1000};

//==============================================================================
struct ReplayRow
{
    const char* name;
    bool firstEdition, lv2;
    int block, choice;
    bool stopBetween; // a replay (stop, start again) rather than a loop's jump back
};

void PrintTo (const ReplayRow& r, std::ostream* os)
{
    *os << r.name;
}

class Replay : public ::testing::TestWithParam<ReplayRow>
{
};

TEST_P (Replay, EachPassHearsOnlyItsOwnVoice)
{
    const auto row = GetParam ();
    // The second word is there in some passes and silenced in others.
    const CycleDuet both (kRate, 5.2, {{1.2, 1.8}, {3.4, 4.0}});
    const CycleDuet firstOnly (kRate, 5.2, {{1.2, 1.8}});
    const CycleDuet* passes[] = {&both, &firstOnly, &both, &firstOnly};

    auto d = LoadedDuet::load (row.firstEdition, row.lv2, kRate, row.block, row.block);
    ASSERT_TRUE (d.send && d.receiver);
    d.receiver->setParameterText ("Release", "50");
    d.receiver->setParameterText ("Lookahead", kChoices[row.choice]);
    const int latency = samplesOf (kChoiceMs[row.choice]);
    d.standStill (row.block, row.block, kStretch, latency);
    d.setPlaying (true);

    const double leadSeconds = kChoiceMs[row.choice] * 0.001;
    for (int pass = 0; pass < 4; ++pass)
    {
        const auto& scene = *passes[pass];
        const auto out =
            scene.render (*d.send, *d.receiver, row.block, kStretch, CycleDuet::Order::alternating);
        expectPassHearsOnlyItsVoice (both, scene, out, latency, leadSeconds, kAmountDb,
                                     std::string (row.name) + ", pass " + std::to_string (pass + 1));

        if (row.stopBetween)
        {
            d.standStill (row.block, row.block, kStretch + scene.numSamples (), latency);
            d.setPlaying (true);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    Hosts, Replay,
    ::testing::Values (ReplayRow{"Edition_II_Vst3_block1024_200ms_replay", false, false, 1024, 3, true},
                       ReplayRow{"Edition_II_Lv2_block256_OFF_loop", false, true, 256, 0, false},
                       ReplayRow{"Edition_II_Lv2_block64_1000ms_loop", false, true, 64, 5, false},
                       ReplayRow{"FirstEdition_Vst3_block256_200ms_replay", true, false, 256, 3, true}),
    [] (const ::testing::TestParamInfo<ReplayRow>& row) { return std::string (row.param.name); });

//==============================================================================
struct LookaheadRow
{
    const char* name;
    bool lv2;
    int block;
};

void PrintTo (const LookaheadRow& r, std::ostream* os)
{
    *os << r.name;
}

class LookaheadChange : public ::testing::TestWithParam<LookaheadRow>
{
};

TEST_P (LookaheadChange, TheNextPassLeadsByTheNewLookaheadAndReleasesAsWithoutOne)
{
    // A host that compensates latency tells each plug-in positions shifted by it, so records of a
    // pass made with another lookahead lie elsewhere on the timeline than those of this one.
    const auto row = GetParam ();
    const CycleDuet scene (kRate, 5.2, {{1.2, 1.8}, {3.4, 4.0}});
    auto d = LoadedDuet::load (false, row.lv2, kRate, row.block, row.block);
    ASSERT_TRUE (d.send && d.receiver);
    d.receiver->setParameterText ("Release", "50");

    double onsetOff[2] = {}, backOff[2] = {};
    const int choices[] = {0, 5, 3}; // OFF, 1000 ms, 200 ms
    for (const int choice : choices)
    {
        d.receiver->setParameterText ("Lookahead", kChoices[choice]);
        const int latency = samplesOf (kChoiceMs[choice]);
        d.standStill (row.block, row.block, kStretch - latency, latency);
        d.setPlaying (true);
        const auto out = scene.render (*d.send, *d.receiver, row.block, kStretch,
                                       CycleDuet::Order::alternating, CycleDuet::Timeline::rolling, -latency);

        std::ostringstream figures;
        for (size_t w = 0; w < 2; ++w)
        {
            const auto& word = scene.words ()[w];
            const double onset = scene.firstTimeBelow (out, latency, word.startSeconds - 1.2, -0.5);
            const double back =
                scene.firstTimeAbove (out, latency, word.endSeconds - 0.1, -0.5) - word.endSeconds;
            if (choice == 0)
            {
                onsetOff[w] = onset;
                backOff[w] = back;
            }
            const double leadMs = (onsetOff[w] - onset) * 1000.0;
            const double blockMs = row.block * 1000.0 / kRate;
            figures << " word " << w + 1 << " lead " << leadMs << " ms, back up " << back * 1000.0
                    << " ms after its end;";
            EXPECT_NEAR (leadMs, kChoiceMs[choice], blockMs + 1.0) << kChoices[choice] << ", word " << w + 1;
            EXPECT_NEAR (back * 1000.0, backOff[w] * 1000.0, blockMs + 1.0)
                << kChoices[choice] << ", word " << w + 1;
        }
        std::cout << "[ measured ] " << row.name << ", lookahead " << kChoices[choice] << ":"
                  << figures.str () << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, LookaheadChange,
                          ::testing::Values (LookaheadRow{"Lv2_block256", true, 256},
                                             LookaheadRow{"Vst3_block1024", false, 1024}),
                          [] (const ::testing::TestParamInfo<LookaheadRow>& row)
                          { return std::string (row.param.name); });

//==============================================================================
enum class Report
{
    standing,      // the position where the transport stopped
    stoppedAtZero, // "stopped at 0", as JUCE's VST3 host reports without a transport
    none           // no position at all
};

struct LiveRow
{
    int block;
    Report report;
};

void PrintTo (const LiveRow& r, std::ostream* os)
{
    *os << "block " << r.block << ", report " << (int) r.report;
}

std::string nameOfLive (const ::testing::TestParamInfo<LiveRow>& info)
{
    const char* const reports[] = {"standing", "stoppedAtZero", "noPosition"};
    return "block" + std::to_string (info.param.block) + "_" + reports[(int) info.param.report];
}

class LiveInput : public ::testing::TestWithParam<LiveRow>
{
};

TEST_P (LiveInput, TheMusicFollowsTheLiveVoiceAndReleasesOnTime)
{
    const auto row = GetParam ();
    const CycleDuet scene (kRate, 3.4, {{0.6, 1.2}});
    const auto& word = scene.words ()[0];
    auto d = LoadedDuet::load (false, false, kRate, row.block, row.block);
    ASSERT_TRUE (d.send && d.receiver);
    d.receiver->setParameterText ("Lookahead", "200 ms");
    const int latency = samplesOf (200);
    d.standStill (row.block, row.block, kStretch, latency);

    // What the release takes after a word while the host plays.
    d.setPlaying (true);
    const auto played =
        scene.render (*d.send, *d.receiver, row.block, kStretch, CycleDuet::Order::alternating);
    const double releasePlayed =
        scene.firstTimeAbove (played, latency, word.endSeconds, -0.5) - word.endSeconds;

    // The same voice live, with the transport stopped: the host keeps running blocks.
    std::int64_t at = kStretch + scene.numSamples ();
    if (row.report == Report::stoppedAtZero)
        at = 0;
    if (row.report == Report::none)
    {
        d.send->playHead ().setGivesPosition (false);
        d.receiver->playHead ().setGivesPosition (false);
    }
    d.standStill (row.block, row.block, at, latency);
    const auto live = scene.render (*d.send, *d.receiver, row.block, at, CycleDuet::Order::alternating,
                                    CycleDuet::Timeline::standing);
    const double releaseLive = scene.firstTimeAbove (live, latency, word.endSeconds, -0.5) - word.endSeconds;
    const double atEnd = scene.gainDbAt (live, latency, word.endSeconds - 1.0 / kRate);
    const double middle = scene.gainDbAt (live, latency, 0.5 * (word.startSeconds + word.endSeconds));
    const double blockSeconds = row.block / kRate;

    std::cout << "[ measured ] block " << row.block << ", report " << (int) row.report << ": live " << middle
              << " dB in the word, " << atEnd << " dB at its end, back within 0.5 dB " << releaseLive * 1000.0
              << " ms after it (playing: " << releasePlayed * 1000.0 << " ms)" << std::endl;
    EXPECT_LT (middle, -kAmountDb + 1.0) << "ducks while the voice sounds";
    EXPECT_LT (atEnd, -kAmountDb + 1.0) << "ducks to the end of the voice";
    ASSERT_GT (releaseLive, 0.0) << "the music comes back";
    EXPECT_LE (releaseLive, releasePlayed + 2 * blockSeconds) << "back by the release, within two blocks";
}

INSTANTIATE_TEST_SUITE_P (Hosts, LiveInput,
                          ::testing::Values (LiveRow{16, Report::standing}, LiveRow{64, Report::standing},
                                             LiveRow{256, Report::standing}, LiveRow{1024, Report::standing},
                                             LiveRow{2048, Report::standing},
                                             LiveRow{16, Report::stoppedAtZero},
                                             LiveRow{256, Report::stoppedAtZero},
                                             LiveRow{2048, Report::stoppedAtZero}, LiveRow{16, Report::none},
                                             LiveRow{256, Report::none}, LiveRow{2048, Report::none}),
                          nameOfLive);
} // namespace passes_test
