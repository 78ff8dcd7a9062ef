#pragma once

#include "MailboxReadReport.h"
#include "SharedAudioBusManager.h"

#include <cstdint>

/** A Receiver's read of its bus column: rings r, r+4, r+8 and r+12, once per block.

    Keeps the largest block length since prepare (the window's half width is 1.5 times it)
    and the column read last, so that a change of column drops the records published before it.
*/
class BusColumnReader
{
public:
    /** [prepareToPlay] Forgets the largest block length. */
    void prepare () noexcept { maxBlockLength = 0; }

    /** [audio thread] Reads the column of receiver index r for one block and returns the level
        for the envelope: the largest delivered peak (channel 1 ignored for a one-channel
        buffer; 0 for a buffer without channels), never negative or non-finite.

        position:          the block's timeline position (quorrin::kUnknownPosition if none)
        numSamples:        the block's length
        lookaheadSamples:  the Receiver's own delay line length as prepareToPlay set it
        numChannels:       channels of the Receiver's buffer
        report:            the block's report, default-constructed by the caller

        Returns 0 and reads nothing when the bus is not attached. No allocation, lock or
        system call. */
    float readColumn (SharedAudioBusManager& bus, int r, std::int64_t position, int numSamples,
                      int lookaheadSamples, int numChannels, MailboxReadReport& report) noexcept;

    /** [audio thread] The largest block length since prepare, this block's included. */
    int getMaxBlockLength () const noexcept { return maxBlockLength; }

private:
    int lastColumn = -1;
    int maxBlockLength = 0;
};
