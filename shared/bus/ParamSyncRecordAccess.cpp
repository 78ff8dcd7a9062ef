/*
 * Maps an edition's record onto its shared object and runs the sequence lock over it. A publisher
 * calls enter, which makes seq odd and hands out entrySeq, then gives that entrySeq to write,
 * which stores the fields and completes seq. A reader loads an even seq first, passes it to read,
 * and may use the copy only when read returns true.
 */
#include "ParamSyncRecordAccess.h"

#include "ParamSyncSeq.h"
#include "WallClock.h"

namespace
{
void cpuRelax () noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause ();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}
} // namespace

ParamSyncRecordAccess::ParamSyncRecordAccess (const ParamSyncEdition& edition)
    : numValues (edition.numValues)
    , shm (edition.objectName, edition.recordSize)
{
    // Otherwise the field pointers stay null. isOpen reports that, and callers must ask it first,
    // because the other methods dereference the pointers.
    if (shm.base != nullptr && shm.size >= edition.recordSize)
        fields = edition.fieldsOf (shm.base);
}

bool ParamSyncRecordAccess::enter (const ParamSyncAbandonedWrite& abandoned, std::int32_t& entrySeq) noexcept
{
    auto& seq = *fields.seq;

    for (int look = 0; look < kPublishSpinLimit; ++look)
    {
        auto current = seq.load (relaxed);
        const auto entry = ParamSyncSeq::entryFrom (current, abandoned.abandonedSeq ());

        switch (entry.kind)
        {
            // With 7 judged abandoned, seq goes from 7 to 9 and entrySeq is 8, so the write
            // completes at 10.
            case ParamSyncSeq::Entry::takeOver:
                // Strong: a second publisher that judged the same must not enter as well.
                if (seq.compare_exchange_strong (current, entry.to, std::memory_order_acquire, relaxed))
                {
                    entrySeq = entry.entrySeq;
                    return true;
                }
                cpuRelax ();
                break;

            case ParamSyncSeq::Entry::wait:
                cpuRelax ();
                break;

            // From 6, seq goes to 7 and completes at 8. A weak swap may fail without cause; the
            // loop then just looks again.
            case ParamSyncSeq::Entry::enter:
                // Acquire on entry: this write comes after the previous publisher's completed one.
                if (seq.compare_exchange_weak (current, entry.to, std::memory_order_acquire, relaxed))
                {
                    entrySeq = entry.entrySeq;
                    return true;
                }
                break;
        }
    }

    return false;
}

bool ParamSyncRecordAccess::write (std::int32_t entrySeq, std::uint32_t publisherId, const Values& values,
                                   std::int64_t activeMs) noexcept
{
    // Keeps the odd seq from enter ahead of the field stores: a reader that picks up any new field
    // then also finds seq moved, and drops its copy.
    std::atomic_thread_fence (std::memory_order_release);

    fields.publisherId->store (publisherId, relaxed);

    for (int i = 0; i < numValues; ++i)
        fields.values[i].store (values[(size_t) i], relaxed);

    fields.publishTimeMs->store (WallClock::nowMs (), relaxed);
    fields.publisherActiveMs->store (activeMs, relaxed);

    // Entered at 6, this write holds 7. Had another publisher taken over, seq would be 9 or later,
    // and the swap fails.
    auto held = ParamSyncSeq::plus (entrySeq, 1);
    return fields.seq->compare_exchange_strong (held, ParamSyncSeq::plus (entrySeq, 2),
                                                std::memory_order_release, relaxed);
}

bool ParamSyncRecordAccess::read (std::int32_t s, Snapshot& out) const noexcept
{
    out.publisherId = fields.publisherId->load (relaxed);
    out.publisherActiveMs = fields.publisherActiveMs->load (relaxed);

    for (int i = 0; i < numValues; ++i)
        out.values[(size_t) i] = fields.values[i].load (relaxed);

    // Pairs with the release fence in write and keeps the field loads before the second look at
    // seq.
    std::atomic_thread_fence (std::memory_order_acquire);

    return fields.seq->load (relaxed) == s;
}
