#pragma once

#include "SharedAudioBusSegment.h"

#include <atomic>
#include <cstdint>

/** This instance's entry in the presence table of the bus segment.

    A playing instance holds one PresenceEntry and keeps its kind, its lookahead and the
    wall-clock times of its current run and its last block in it, so Sends and Receivers
    can agree on a lookahead without talking to each other. An entry is claimed by a 64-bit
    compare-and-swap on its instanceId, refreshed by a heartbeat on every timer tick, taken
    over by another instance once its owner has neither played nor ticked for a minute
    (only when all entries are taken), and released when the owner goes idle or away.

    The instance holds its entry when index >= 0, table is set and that entry's instanceId
    is this instance's id; every step tests exactly that before touching the entry, because
    another process may have taken it over at any time.

    Times are WallClock milliseconds.
*/
class LookaheadPresence
{
public:
    static constexpr std::int32_t kReceiver = PresenceEntry::kReceiver;
    static constexpr std::int32_t kSend = PresenceEntry::kSend;

    static constexpr std::int64_t kRunGapMs = 250;
    static constexpr std::int64_t kStaleAfterMs = 60000;
    static constexpr std::int64_t kSendIdleLimitMs = 600000;
    static constexpr std::int64_t kReceiverIdleLimitMs = 900000;
    static constexpr int kMaxLookaheadMs = 1000;

    LookaheadPresence () = default;
    ~LookaheadPresence ();

    LookaheadPresence (const LookaheadPresence&) = delete;
    LookaheadPresence& operator= (const LookaheadPresence&) = delete;

    /** [message thread] Once, in the processor constructor, after the bus attach.
        presenceTable is the segment's table (null when not attached); kind is kReceiver or
        kSend. Releases an entry this object still holds. */
    void setup (PresenceEntry* presenceTable, int instanceKind, int startLookaheadMs);

    /** [audio thread] At the head of every processed or bypassed block: stamps the run and
        the last block. One clock read and at most two relaxed stores into shared memory. */
    void noteBlock () noexcept;

    /** [message thread] Every processor timer tick: heartbeat, idle release or claim. */
    void upkeep ();

    /** [any thread but the audio thread] Clamps to 0..1000 ms and writes the held entry. */
    void setLookaheadMs (int ms) noexcept;

    /** [message thread] Frees the held entry (its heartbeat stays) and forgets the index. */
    void release () noexcept;

    /** [any thread] The entry this instance holds, or null. */
    PresenceEntry* heldEntry () const noexcept;

    /** [message thread] A fresh non-zero id mixed from the system random generator, the
        object's address and the wall clock. */
    static std::uint64_t makeInstanceId (const void* self);

    PresenceEntry* table = nullptr;
    std::atomic<std::int32_t> index{-1};
    std::uint64_t instanceId = 0;
    std::int32_t kind = 0;
    std::atomic<std::int32_t> lookaheadMs{0};
    std::atomic<std::int64_t> runStartMs{0};
    std::atomic<std::int64_t> lastBlockMs{0};
    std::atomic<std::int64_t> prevBlockMs{0};

    // The Receiver editor's last in-sync verdict; kept here, written by a const query.
    mutable std::int32_t lastInSyncMs = -1;

private:
    bool claim (std::int64_t now) noexcept;
    int findStaleEntry (std::int64_t now, std::uint64_t& seenId) const noexcept;

    // A hostile or very busy table could make every take-over compare-and-swap fail;
    // after this many attempts the claim waits for the next tick.
    static constexpr int kMaxTakeOverAttempts = 16;
};
