#pragma once

#include "MailboxReadReport.h"
#include "MailboxReaderState.h"
#include "SharedAudioBusManager.h"

#include <cstdint>

/** A Receiver's read of its bus column: rings r, r+4, r+8 and r+12, once per block.

    Keeps the reader state of each of the column's rings (with what it took of them, which lets
    a window reach further back than a ring holds), the largest block length since prepare (the
    window's half width is 1.5 times it) and the column read last, so that a change of column
    drops the records published before it.

    It hears only the Sends' records of its current pass over the timeline. Hosts play the same
    positions again and again (a replay after an edit, a loop, another export in the same
    process), so a record from an earlier pass may lie in the window while the voice there has
    changed since. A pass starts at the first block after prepare or after a block that was not
    read, when the transport starts or stops, when the position jumps while it plays (a
    relocation or a loop), and when the lookahead changes; records published before it no
    longer count, except that the records published since the reader's last block count when
    they lie at the new pass's first block (a host runs a Send's block of the same cycle before
    or after the Receiver's).
*/
class BusColumnReader
{
public:
    static constexpr int kRingsInColumn =
        SharedAudioBusManager::kNumRings / SharedAudioBusManager::kRingsPerRow;

    /** What the host's transport does, which says how the Sends' records are placed. */
    enum class Timeline
    {
        /** The host plays: records count by their positions, from 1.5 blocks plus the lookahead
            behind the block's own up to the block, only those of blocks that began before the
            reader's own: while a host rolls it may run the Sends' blocks of the same cycle
            before or after the Receiver's, on other threads, so only what earlier cycles
            published is there for certain. */
        rolling,
        /** The host is stopped and may keep running blocks (live input): the position stands
            still, or there is none, so records count by when the reader first found them, on
            its own clock, in the same window around it. So also while the host plays without
            giving a position. */
        standing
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
                      int lookaheadSamples, int numChannels, Timeline timeline,
                      MailboxReadReport& report) noexcept;

    /** [audio thread] A block of column r ran without a read (the Receiver was bypassed). The
        pass goes on while the host plays on; otherwise the next read starts a new one, which
        takes of the records published before it only those that came after this block. */
    void skipBlock (const SharedAudioBusManager& bus, int r, std::int64_t position, int numSamples,
                    Timeline timeline) noexcept;

    /** [audio thread] The largest block length since prepare, this block's included. */
    int getMaxBlockLength () const noexcept { return maxBlockLength; }

    /** The reader state of the column's i-th ring (ring r + 4i). */
    MailboxReaderState& readerState (int i) noexcept { return readers[i]; }

private:
    enum class Mode
    {
        none, // no read since prepare
        rolling,
        standing // also a host that gives no position
    };

    static Mode modeOf (std::int64_t position, Timeline timeline) noexcept;
    void moveBaselines (const SharedAudioBusManager& bus, int r) noexcept;
    void noteBlock (Mode mode, std::int64_t position, int numSamples, int lookaheadSamples) noexcept;
    void startPass (const SharedAudioBusManager& bus, int r, Mode mode, std::int64_t position,
                    std::int64_t halfWindow) noexcept;
    bool continuesPass (Mode mode, std::int64_t position, int lookaheadSamples) const noexcept;

    MailboxReaderState readers[kRingsInColumn];
    int lastColumn = -1;
    int maxBlockLength = 0;

    Mode lastMode = Mode::none;
    std::int64_t lastPosition = 0;
    int lastNumSamples = 0;
    int lastLookahead = 0;
    bool restart = false;   // the next read starts a new pass
    std::int64_t clock = 0; // samples read, on which a standing timeline places the records
};
