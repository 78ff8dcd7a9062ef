#pragma once

#include "CycleDuet.h"

#include <string>
#include <vector>

/** Checks the Receiver's output of one pass over a scene of two words (both), played with the
    voice of played (both, or the first word alone: the second silenced in this pass): the first
    word ducks the music by amountDb at its end; the second does so where played has it, and
    leaves the music within 0.5 dB from the lookahead before it to after it where it does not.
    Prints the figures, labelled. [message thread] */
void expectPassHearsOnlyItsVoice (const CycleDuet& both, const CycleDuet& played,
                                  const std::vector<float>& out, int latencySamples, double lookaheadSeconds,
                                  double amountDb, const std::string& label);
