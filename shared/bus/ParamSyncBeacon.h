#pragma once

#include <atomic>
#include <cstdint>

/** The editor's joined look, counted from the record's last word, the beacon, which
    Receivers in this process and in others share alike.

    On its tick a Receiver with sync on that renders in real time and has processed blocks
    within kMaxActivityGapMs first reads the beacon, then stamps it: a 16-bit tag from its
    instance id (never 0; the word 0 was never stamped) above its activity time in kUnitMs
    units of the wall clock, taken modulo 2^16 (about 109 minutes). A stamp under another
    tag gives another Receiver's activity time, and the look is joined while the latest one
    seen lies within kMaxActivityGapMs and one unit of this Receiver's own: the rule settings
    are exchanged by. That time is kept from tick to tick, so two Receivers whose ticks do not
    alternate (one finds its own stamp again) stay joined. A Receiver that goes away, switches
    sync off, renders offline or stops playing stops stamping; it stops counting once its
    last stamp lies that far behind. Two Receivers whose tags collide (1 in 65536) take each
    other's stamps for their own and are not shown as joined, though they still exchange
    settings. A Receiver of an older build never stamps, so it is never shown as joined. A
    stamp left a whole number of wraps before, with no Receiver stamping since, reads as
    current: the look may then show joined for about two seconds as sync starts.

    [tick] forget, look; [any thread] isJoined.
*/
class ParamSyncBeacon
{
public:
    /** The unit of the beacon's 16-bit activity time. */
    static constexpr std::int64_t kUnitMs = 100;

    explicit ParamSyncBeacon (std::uint32_t instanceId) noexcept
        : tag (tagOf (instanceId))
    {
    }

    /** The beacon tag of an instance id: its two halves folded, never 0. */
    static std::uint16_t tagOf (std::uint32_t id) noexcept;

    /** The stamp of a tag and an activity time: the tag above the time's units. */
    static std::uint32_t stampOf (std::uint16_t tag, std::int64_t activeMs) noexcept;

    /** Forgets the others seen so far: the look is plain until the next stamp of another. */
    void forget () noexcept;

    /** One tick's look at the word: seen is what it holds, ownActiveMs this Receiver's last
        activity (0: none), nowMs the wall clock. Sets the joined look and returns the stamp to
        store in the word, or 0 when this Receiver is offline or idle and leaves it alone. */
    std::uint32_t look (std::uint32_t seen, std::int64_t ownActiveMs, std::int64_t nowMs,
                        bool offline) noexcept;

    /** As of the last look, another Receiver in step was seen. */
    bool isJoined () const noexcept { return joined.load (std::memory_order_relaxed); }

private:
    std::uint16_t tag;
    // [tick] the activity time of the other Receiver last seen in the beacon; 0: none.
    std::atomic<std::int64_t> otherActiveMs{0};
    std::atomic<bool> joined{false};
};
