/*
 * Measures the music's gain at the end of each word and its lowest gain around the second, prints
 * these, then judges them with non-fatal expectations, so a failure doesn't stop the caller's
 * remaining passes.
 */
#include "PassCheck.h"

#include <gtest/gtest.h>

#include <iostream>

void expectPassHearsOnlyItsVoice (const CycleDuet& both, const CycleDuet& played,
                                  const std::vector<float>& out, int latencySamples, double lookaheadSeconds,
                                  double amountDb, const std::string& label)
{
    const double sample = 1.0 / both.sampleRate ();
    const auto& word1 = both.words ()[0];
    // Taken from both, which must hold two words: played may have only one, and index 1 would
    // overrun it.
    const auto& word2 = both.words ()[1];
    const double end1 = played.gainDbAt (out, latencySamples, word1.endSeconds - sample);
    const double end2 = played.gainDbAt (out, latencySamples, word2.endSeconds - sample);
    // With 200 ms lookahead and a word at 3.4 to 4.0 s, this searches 3.15 to 4.1 s.
    const double around2 = played.lowestGainDb (
        out, latencySamples, word2.startSeconds - lookaheadSeconds - 0.05, word2.endSeconds + 0.1);
    std::cout << "[ measured ] " << label << ": first word ends at " << end1 << " dB, second at " << end2
              << " dB, lowest around the second " << around2 << " dB" << std::endl;

    // Gains are negative when ducked: 15 dB passes from -16 to -14.
    EXPECT_NEAR (end1, -amountDb, 1.0) << label;
    if (played.words ().size () > 1)
        EXPECT_NEAR (end2, -amountDb, 1.0) << label;
    else
        EXPECT_GT (around2, -0.5) << label << ": the music ducks where no voice now is";
}
