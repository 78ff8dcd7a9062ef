#pragma once

#include "MailboxReadReport.h"
#include "MailboxReaderState.h"
#include "SharedAudioBusManager.h"

#include <cstdint>

/** A Receiver's read of its bus column: rings r, r+4, r+8 and r+12, once per block.

    Keeps the reader state of each of the column's rings (with the copies of what it found,
    which let a window reach further back than a ring holds), the largest block length since
    prepare (the window's half width is 1.5 times it) and the column read last, so that a change
    of column drops the records published before it.
*/
class BusColumnReader
{
public:
    static constexpr int kRingsInColumn =
        SharedAudioBusManager::kNumRings / SharedAudioBusManager::kRingsPerRow;

    /** Which records of the Sends a block takes. */
    enum class Window
    {
        /** Positions from 1.5 blocks plus the lookahead behind the block's own to 1.5 blocks ahead. */
        aroundBlock,
        /** The same, but only blocks that began before the reader's own: while a host rolls, it
            may run the Sends' blocks of the same cycle before or after the Receiver's, on other
            threads, so only what earlier cycles published is there for certain. */
        beforeBlock
    };

    /** [prepareToPlay] Forgets the largest block length and reads column r from now on:
        records published before now are never read. */
    void prepare (const SharedAudioBusManager& bus, int r) noexcept;

    /** [audio thread] Reads the column of receiver index r for one block and returns the level
        for the envelope: the largest delivered peak (channel 1 ignored for a one-channel
        buffer; 0 for a buffer without channels), never negative or non-finite.

        position:          the block's timeline position (quorrin::kUnknownPosition if none)
        numSamples:        the block's length
        lookaheadSamples:  the Receiver's own delay line length
        numChannels:       channels of the Receiver's buffer
        report:            the block's report, default-constructed by the caller

        A column other than the last one read starts from the rings' current counts. Returns 0
        and reads nothing when the bus is not attached. No allocation, lock or system call. */
    float readColumn (const SharedAudioBusManager& bus, int r, std::int64_t position, int numSamples,
                      int lookaheadSamples, int numChannels, Window window,
                      MailboxReadReport& report) noexcept;

    /** [audio thread] The largest block length since prepare, this block's included. */
    int getMaxBlockLength () const noexcept { return maxBlockLength; }

    /** The reader state of the column's i-th ring (ring r + 4i). */
    MailboxReaderState& readerState (int i) noexcept { return readers[i]; }

private:
    void moveBaselines (const SharedAudioBusManager& bus, int r) noexcept;

    MailboxReaderState readers[kRingsInColumn];
    int lastColumn = -1;
    int maxBlockLength = 0;
};
