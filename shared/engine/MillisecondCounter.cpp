/*
 * Reads the clock through a replaceable function pointer and falls back to JUCE's counter while
 * none is set.
 */
#include "MillisecondCounter.h"

#include <juce_core/juce_core.h>

std::atomic<MillisecondCounter::Source> MillisecondCounter::source{nullptr};

std::uint32_t MillisecondCounter::now () noexcept
{
    if (auto* fn = source.load (std::memory_order_acquire))
        return fn ();
    return juce::Time::getMillisecondCounter ();
}

std::uint32_t MillisecondCounter::nowNonZero () noexcept
{
    const auto t = now ();
    return t == 0 ? 1u : t;
}

bool MillisecondCounter::isRecent (std::uint32_t lastBlock) noexcept
{
    // Unsigned subtraction survives the counter's wrap: a stamp of 4294967290 read at 10 is 16 ms
    // old.
    return lastBlock != 0 && (std::uint32_t) (now () - lastBlock) < 250u;
}

void MillisecondCounter::setSourceForTesting (Source fn) noexcept
{
    source.store (fn, std::memory_order_release);
}
