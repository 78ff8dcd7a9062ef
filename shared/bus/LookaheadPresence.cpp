/*
 * Keeps one instance's slot in a shared table current from two sides: noteBlock stamps block
 * times, while upkeep claims the slot, refreshes its heartbeat or gives it up. The object's own
 * atomics hold the lookahead and times even without a slot, so claim can copy them in once it wins
 * one. Later writes first go through heldEntry, which checks ownership anew. setup has to come
 * first, since it supplies the table and the id that the other steps compare.
 */
#include "LookaheadPresence.h"

#include "WallClock.h"

#include <juce_core/juce_core.h>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
}

LookaheadPresence::~LookaheadPresence ()
{
    release ();
}

void LookaheadPresence::setup (PresenceEntry* presenceTable, int instanceKind, int startLookaheadMs)
{
    // Done before table is replaced, because heldEntry finds the old entry through the old
    // pointer.
    release ();

    table = presenceTable;
    kind = instanceKind;
    lookaheadMs.store (juce::jlimit (0, kMaxLookaheadMs, startLookaheadMs), relaxed);

    if (instanceId == 0)
        instanceId = makeInstanceId (this);
}

std::uint64_t LookaheadPresence::makeInstanceId (const void* self)
{
    auto& random = juce::Random::getSystemRandom ();
    const auto high = (std::uint64_t) (std::uint32_t) random.nextInt ();
    const auto low = (std::uint64_t) (std::uint32_t) random.nextInt ();

    auto id = (high << 32) | low;
    id ^= (std::uint64_t) reinterpret_cast<std::uintptr_t> (self) * 0x9E3779B97F4A7C15ull;
    id ^= (std::uint64_t) WallClock::nowMs ();

    // Zero marks a free entry in the table, so it can't serve as an id.
    return id == 0 ? 1 : id;
}

PresenceEntry* LookaheadPresence::heldEntry () const noexcept
{
    const auto i = index.load (std::memory_order_acquire);

    if (table == nullptr || i < 0 || i >= SharedAudioBusSegment::kNumPresenceEntries)
        return nullptr;

    auto& entry = table[i];
    return entry.instanceId.load (relaxed) == instanceId ? &entry : nullptr;
}

void LookaheadPresence::noteBlock () noexcept
{
    const auto now = WallClock::nowMs ();
    const auto previous = prevBlockMs.load (relaxed);
    // A gap of exactly 250 ms still continues the run: after a block at 1000, one at 1250 belongs
    // to it, one at 1251 starts a new run.
    const bool newRun = previous == 0 || now - previous > kRunGapMs;

    prevBlockMs.store (now, relaxed);

    if (newRun)
        runStartMs.store (now, relaxed);

    lastBlockMs.store (now, relaxed);

    if (auto* entry = heldEntry ())
    {
        if (newRun)
            entry->runStartMs.store (now, relaxed);

        entry->lastBlockMs.store (now, relaxed);
    }
}

void LookaheadPresence::setLookaheadMs (int ms) noexcept
{
    const auto clamped = juce::jlimit (0, kMaxLookaheadMs, ms);
    lookaheadMs.store (clamped, relaxed);

    if (auto* entry = heldEntry ())
        entry->lookaheadMs.store (clamped, relaxed);
}

void LookaheadPresence::release () noexcept
{
    if (auto* entry = heldEntry ())
    {
        entry->lookaheadMs.exchange (0, relaxed);
        entry->runStartMs.exchange (0, relaxed);
        entry->lastBlockMs.exchange (0, relaxed);
        entry->kind.exchange (0, relaxed);

        // The id goes last and with release order, so whoever acquires the freed entry sees the
        // cleared fields. The compare leaves the id alone if another instance has taken the entry
        // meanwhile.
        auto expected = instanceId;
        entry->instanceId.compare_exchange_strong (expected, 0, std::memory_order_release, relaxed);
    }

    index.exchange (-1, std::memory_order_acq_rel);
}

void LookaheadPresence::upkeep ()
{
    if (table == nullptr)
        return;

    const auto now = WallClock::nowMs ();
    const auto idleLimit = kind == kSend ? kSendIdleLimitMs : kReceiverIdleLimitMs;
    const auto lastBlock = lastBlockMs.load (relaxed);
    // Zero means no block yet; without that test the difference would be the whole clock value and
    // count as idle.
    const bool idle = lastBlock != 0 && now - lastBlock > idleLimit;

    if (auto* entry = heldEntry ())
    {
        if (idle)
            release ();
        else
            entry->heartbeatMs.store (now, relaxed);

        return;
    }

    // Only an instance that has played recently takes up an entry. One released as idle comes back
    // here after its next block.
    if (lastBlock == 0 || idle)
        return;

    claim (now);
}

bool LookaheadPresence::claim (std::int64_t now) noexcept
{
    int claimed = -1;

    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries && claimed < 0; ++i)
    {
        std::uint64_t expected = 0;

        if (table[i].instanceId.compare_exchange_strong (expected, instanceId, std::memory_order_acq_rel,
                                                         relaxed))
            claimed = i;
    }

    // With no free entry left, the stalest one is tried. A failed swap means its id changed after
    // the scan, so the next round scans again.
    for (int attempt = 0; claimed < 0 && attempt < kMaxTakeOverAttempts; ++attempt)
    {
        std::uint64_t seenId = 0;
        const auto stale = findStaleEntry (now, seenId);

        if (stale < 0)
            return false;

        if (table[stale].instanceId.compare_exchange_strong (seenId, instanceId, std::memory_order_acq_rel,
                                                             relaxed))
            claimed = stale;
    }

    if (claimed < 0)
        return false;

    // A taken-over entry still carries its former owner's values, so each field is overwritten.
    auto& entry = table[claimed];
    entry.kind.store (kind, relaxed);
    entry.lookaheadMs.store (lookaheadMs.load (relaxed), relaxed);
    entry.runStartMs.store (runStartMs.load (relaxed), relaxed);
    entry.lastBlockMs.store (lastBlockMs.load (relaxed), relaxed);
    entry.heartbeatMs.store (now, relaxed);

    // Set after the fields are filled: until then heldEntry returns null and noteBlock leaves the
    // entry alone.
    index.exchange (claimed, std::memory_order_acq_rel);
    return true;
}

int LookaheadPresence::findStaleEntry (std::int64_t now, std::uint64_t& seenId) const noexcept
{
    // Compared, never subtracted: the times come from other processes and may be anything.
    const auto staleBefore = now - kStaleAfterMs;
    int found = -1;
    std::int64_t oldest = 0;

    for (int i = 0; i < SharedAudioBusSegment::kNumPresenceEntries; ++i)
    {
        const auto id = table[i].instanceId.load (relaxed);

        if (id == 0)
            continue;

        // The later time counts, so either playing or ticking keeps an entry from going stale.
        const auto lastHeard =
            std::max (table[i].lastBlockMs.load (relaxed), table[i].heartbeatMs.load (relaxed));

        // With now at 100000 the limit is 40000: an entry last heard at 40000 stays, and of two at
        // 39999 and 20000 the second is chosen.
        if (lastHeard < staleBefore && (found < 0 || lastHeard < oldest))
        {
            found = i;
            oldest = lastHeard;
            seenId = id;
        }
    }

    return found;
}
