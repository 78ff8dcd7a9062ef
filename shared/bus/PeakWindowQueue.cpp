#include "PeakWindowQueue.h"

void PeakWindowQueue::push (std::int64_t key, std::int32_t peak) noexcept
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

void PeakWindowQueue::expire (std::int64_t lo) noexcept
{
    while (size > 0 && entries[head].key < lo)
    {
        head = wrap (head + 1);
        --size;
    }
}
