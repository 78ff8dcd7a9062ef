#pragma once

#include <cstdint>

/** The largest peak among keyed records in a window [lo, hi] whose ends only move forward: a
    monotonic queue. Records go in with keys that never fall (a record whose key lies below the
    last one's takes the last one's, so it stays a little longer) and only once the window's
    upper end has reached them; a record that is no larger than a later one can never be the
    largest again and is dropped as the later one comes. So the front is always the answer, and
    each record costs a constant amount of work.

    Only the newest kCapacity records pushed count; older ones leave even while they lie in the
    window. Held in place (no allocation). Large: keep it where it is made. [audio thread]
*/
class PeakWindowQueue
{
public:
    /** One Send at a 16-sample block and 96 kHz puts about 6000 blocks into the longest
        lookahead's window. */
    static constexpr int kCapacity = 8192;

    void clear () noexcept { head = size = 0; }

    /** Adds a record with key and peak (peakOrderKey form, never negative). */
    void push (std::int64_t key, std::int32_t peak) noexcept;

    /** Drops the records with keys below lo. */
    void expire (std::int64_t lo) noexcept;

    /** The largest peak of the records held; -1 when there is none. */
    std::int32_t largest () const noexcept { return size > 0 ? entries[head].peak : -1; }

private:
    struct Entry
    {
        std::int64_t key;
        std::uint32_t pushed; // the push counter when it came, modulo 2^32
        std::int32_t peak;
    };

    static constexpr int wrap (int i) noexcept { return i & (kCapacity - 1); }
    static_assert ((kCapacity & (kCapacity - 1)) == 0);

    Entry entries[kCapacity];
    int head = 0, size = 0;
    std::uint32_t pushes = 0;
};

inline void PeakWindowQueue::push (std::int64_t key, std::int32_t peak) noexcept
{
    if (size > 0)
    {
        const auto& last = entries[wrap (head + size - 1)];
        if (key < last.key)
            key = last.key;
    }

    // A record no larger than this one, and leaving no later, can never be the largest again.
    while (size > 0 && entries[wrap (head + size - 1)].peak <= peak)
        --size;

    // An empty queue starts again at the front of its room: a short window then keeps to a
    // few cache lines instead of sweeping the whole room.
    if (size == 0)
        head = 0;

    // The newest kCapacity pushes count: the front may be the one that falls out of them.
    if (size > 0 && (std::uint32_t) (pushes - entries[head].pushed) >= (std::uint32_t) kCapacity)
    {
        head = wrap (head + 1);
        --size;
    }

    entries[wrap (head + size)] = Entry{key, pushes, peak};
    ++size;
    ++pushes;
}

inline void PeakWindowQueue::expire (std::int64_t lo) noexcept
{
    while (size > 0 && entries[head].key < lo)
    {
        head = wrap (head + 1);
        --size;
    }
}
