#pragma once

#include "ParamSyncAbandonedWrite.h"
#include "ParamSyncEdition.h"
#include "QWSharedMemory.h"

#include <array>
#include <atomic>
#include <cstdint>

/** Reads and writes an edition's settings-sync record in its shared object.

    The record is a sequence lock that several publishers enter by a compare-and-swap of seq
    from even to odd (ParamSyncSeq); readers copy the fields, then check that seq did not
    move. It is written by other processes and may hold anything: odd or foreign seq values
    are skipped, and every wait on another publisher is bounded.

    Readers never take a half-written record: a publish that takes over from a writer judged
    dead (ParamSyncAbandonedWrite) leaves seq odd until it has stored all of it. Two live
    writers only meet in one record when one of them is stopped for kAbandonedWriteMs between
    its entry and its last store. The late one then finds seq moved on and leaves it there
    (write() says so, and its owner writes its values whole again). An older build's writer
    stores its last seq regardless, so what the two left mixed may then be read.

    The beacon, the last word, lies outside the sequence lock: it is only ever loaded and
    stored whole, relaxed.

    [any thread] enter, write; [tick] read and the beacon.
*/
class ParamSyncRecordAccess
{
public:
    /** How many times a publisher looks at an odd seq (another publisher writing) before it
        gives its publish up. A publish is a few dozen stores; this bound, with a pause
        instruction per look, lasts from about a microsecond to a few dozen, and never
        makes a system call, since the host may automate on its audio thread. */
    static constexpr int kPublishSpinLimit = 1024;

    using Values = std::array<float, ParamSyncEdition::kMaxValues>;

    /** A complete record as a reader copied it. */
    struct Snapshot
    {
        std::uint32_t publisherId = 0;
        std::int64_t publisherActiveMs = 0;
        Values values{};
    };

    /** [message thread] Opens the edition's object; absent when it cannot be opened or is
        smaller than the edition's record. */
    explicit ParamSyncRecordAccess (const ParamSyncEdition& edition);

    ParamSyncRecordAccess (const ParamSyncRecordAccess&) = delete;
    ParamSyncRecordAccess& operator= (const ParamSyncRecordAccess&) = delete;

    bool isOpen () const noexcept { return fields.seq != nullptr; }

    /** seq, with acquire ordering. */
    std::int32_t seq () const noexcept { return fields.seq->load (std::memory_order_acquire); }

    /** Enters a write: entrySeq is the even value the write completes from. Gives up after
        kPublishSpinLimit looks at an odd seq that is not the abandoned one. */
    bool enter (const ParamSyncAbandonedWrite& abandoned, std::int32_t& entrySeq) noexcept;

    /** Stores a publication and completes the write entered at entrySeq, but only from this
        write's own odd value: a writer taken for dead that was merely stopped never moves seq
        back under the one that took over. False when it was taken over meanwhile, and some of
        these stores may have mixed into the other's record. */
    bool write (std::int32_t entrySeq, std::uint32_t publisherId, const Values& values,
                std::int64_t activeMs) noexcept;

    /** Copies the record that stood complete at seq s; false when it moved meanwhile. */
    bool read (std::int32_t s, Snapshot& out) const noexcept;

    std::atomic<std::uint32_t>& beacon () const noexcept { return *fields.beacon; }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    int numValues;
    QWSharedMemory shm;
    ParamSyncRecordFields fields;
};
