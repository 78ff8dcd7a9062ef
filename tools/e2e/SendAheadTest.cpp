// A Send whose host hands it positions ahead of the Receiver's (a plug-in with latency after the
// Send on the voice track, a Send in another process whose timeline runs ahead): its records
// reach the bus before the Receiver's window does. Through the real bundles in our host, the
// Receiver hears such a Send as one in step for up to a lap of the Send's blocks ahead (the
// ring's 256), and nothing of it beyond; and a relocation never lets the voice of the pass
// before count, even what waited above the window when it came. Prints the figures of every case.

#include "CycleDuet.h"
#include "LoadedDuet.h"
#include "PassCheck.h"

#include <gtest/gtest.h>

#include <iostream>

// A namespace of its own: the sources of this program compile in batches (unity build).
namespace send_ahead_test
{
constexpr double kRate = 48000.0;
constexpr double kAmountDb = 15.0;
constexpr std::int64_t kStretch = 3'000'000;

const char* const kChoices[] = {"OFF", "50 ms", "100 ms", "200 ms", "500 ms", "1000 ms"};
const int kChoiceMs[] = {0, 50, 100, 200, 500, 1000};

struct AheadRow
{
    int sendBlock, receiverBlock, choice;
};

void PrintTo (const AheadRow& r, std::ostream* os)
{
    *os << "Send " << r.sendBlock << ", Receiver " << r.receiverBlock << ", " << kChoices[r.choice];
}

std::string nameOf (const ::testing::TestParamInfo<AheadRow>& info)
{
    return "send" + std::to_string (info.param.sendBlock) + "_receiver" +
           std::to_string (info.param.receiverBlock) + "_lookahead" +
           std::to_string (kChoiceMs[info.param.choice]) + "ms";
}

class SendAhead : public ::testing::TestWithParam<AheadRow>
{
};

TEST_P (SendAhead, HeardInFullUpToALapOfItsBlocksAheadAndNotBeyond)
{
    const auto row = GetParam ();
    auto d = LoadedDuet::load (false, false, kRate, row.sendBlock, row.receiverBlock);
    ASSERT_TRUE (d.send && d.receiver);
    d.receiver->setParameterText ("Release", "50");
    d.receiver->setParameterText ("Lookahead", kChoices[row.choice]);
    const int latency = (int) std::llround (kChoiceMs[row.choice] * 0.001 * kRate);

    // 256 blocks ahead is a whole lap: the Send has claimed the record's cell again before the
    // Receiver's window reaches it.
    const int blocksAhead[] = {0, 31, 33, 100, 255, 300};
    std::int64_t stretch = kStretch;
    double inStep[2] = {}; // the gain in the middle of each word with the Send in step

    for (const int ahead : blocksAhead)
    {
        const std::int64_t lead = (std::int64_t) ahead * row.sendBlock;
        const double leadSeconds = (double) lead / kRate;
        // Two words after the Send's lead, each preceded by more than the lookahead and a release.
        const CycleDuet scene (
            kRate, leadSeconds + 5.2,
            {{leadSeconds + 1.2, leadSeconds + 1.8}, {leadSeconds + 3.4, leadSeconds + 4.0}});
        d.standStill (row.sendBlock, row.receiverBlock, stretch, latency);
        d.setPlaying (true);
        const auto out = CycleDuet::renderAhead (*d.send, *d.receiver, row.sendBlock, row.receiverBlock,
                                                 stretch, lead, {{&scene, leadSeconds + 5.2}})[0];
        stretch += 2 * scene.numSamples (); // each case on a stretch of the timeline of its own

        std::cout << "[ measured ] Send " << row.sendBlock << ", Receiver " << row.receiverBlock << ", "
                  << kChoices[row.choice] << ", Send ahead by " << ahead << " blocks:";
        for (size_t w = 0; w < 2; ++w)
        {
            const auto& word = scene.words ()[w];
            const double middle = scene.gainDbAt (out, latency, 0.5 * (word.startSeconds + word.endSeconds));
            const double atEnd = scene.gainDbAt (out, latency, word.endSeconds - 1.0 / kRate);
            const double lowest =
                scene.lowestGainDb (out, latency, word.startSeconds - 1.1, word.endSeconds + 0.05);
            std::cout << " word " << w + 1 << " " << middle << " dB in its middle, " << atEnd
                      << " dB at its end;";
            if (ahead == 0)
                inStep[w] = middle;

            if (ahead < 256)
            {
                EXPECT_NEAR (middle, inStep[w], 0.5)
                    << ahead << " blocks ahead, word " << w + 1 << ": as in step";
                EXPECT_NEAR (atEnd, -kAmountDb, 1.0) << ahead << " blocks ahead, word " << w + 1;
            }
            else
                EXPECT_GT (lowest, -0.5)
                    << ahead << " blocks ahead, word " << w + 1 << ": the records left the ring unheard";
        }
        std::cout << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Hosts, SendAhead,
                          ::testing::Values (AheadRow{16, 16, 0}, AheadRow{16, 16, 3}, AheadRow{64, 64, 0},
                                             AheadRow{64, 64, 5}, AheadRow{256, 480, 0},
                                             AheadRow{256, 480, 3}, AheadRow{2048, 512, 0},
                                             AheadRow{2048, 512, 3}),
                          nameOf);

//==============================================================================
struct RelocationRow
{
    const char* name;
    bool lv2;
    int block, choice;
};

void PrintTo (const RelocationRow& r, std::ostream* os)
{
    *os << r.name;
}

std::string nameOfRelocation (const ::testing::TestParamInfo<RelocationRow>& info)
{
    return info.param.name;
}

class SendAheadRelocation : public ::testing::TestWithParam<RelocationRow>
{
};

TEST_P (SendAheadRelocation, EachPassHearsOnlyItsOwnVoice)
{
    // The host jumps back to the stretch's start while the Send, 100 blocks ahead, has already
    // published the start of the second word: those records wait above the Receiver's window
    // when the pass ends. The second word is silenced in the next pass, back in the one after.
    const auto row = GetParam ();
    const std::int64_t lead = 100 * (std::int64_t) row.block;
    const double leadSeconds = (double) lead / kRate;
    const CycleDuet both (kRate, 5.2, {{1.2, 1.8}, {3.4, 4.0}});
    const CycleDuet firstOnly (kRate, 5.2, {{1.2, 1.8}});
    ASSERT_GT (3.4 - leadSeconds, 1.8) << "the jump comes after the first word";
    ASSERT_LT (3.4 - leadSeconds, 3.3) << "and the Send has published some of the second word by then";
    const std::vector<CycleDuet::Run> runs = {
        {&both, 3.3}, {&firstOnly, 5.2}, {&both, 5.2}, {&firstOnly, 5.2}};

    auto d = LoadedDuet::load (false, row.lv2, kRate, row.block, row.block);
    ASSERT_TRUE (d.send && d.receiver);
    d.receiver->setParameterText ("Release", "50");
    d.receiver->setParameterText ("Lookahead", kChoices[row.choice]);
    const int latency = (int) std::llround (kChoiceMs[row.choice] * 0.001 * kRate);
    d.standStill (row.block, row.block, kStretch, latency);
    d.setPlaying (true);

    const auto outs =
        CycleDuet::renderAhead (*d.send, *d.receiver, row.block, row.block, kStretch, lead, runs);
    for (size_t pass = 1; pass < runs.size (); ++pass)
        expectPassHearsOnlyItsVoice (both, *runs[pass].scene, outs[pass], latency,
                                     kChoiceMs[row.choice] * 0.001, kAmountDb,
                                     std::string (row.name) + ", pass " + std::to_string (pass + 1));
}

INSTANTIATE_TEST_SUITE_P (Hosts, SendAheadRelocation,
                          ::testing::Values (RelocationRow{"Lv2_block256_200ms", true, 256, 3},
                                             RelocationRow{"Vst3_block64_OFF", false, 64, 0}),
                          nameOfRelocation);
} // namespace send_ahead_test
