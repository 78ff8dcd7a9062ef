#pragma once

#include <cstdint>

/** The rules of the record's sequence number, which several publishers enter by a
    compare-and-swap: 0 never published, odd while a publisher writes, even when complete.
    seq counts up through the whole 32-bit range and may be anything another process left,
    so the arithmetic is unsigned and the wrap of a value near the top is defined. */
struct ParamSyncSeq
{
    static constexpr std::int32_t plus (std::int32_t s, std::uint32_t n) noexcept
    {
        return (std::int32_t) ((std::uint32_t) s + n);
    }

    static constexpr bool isOdd (std::int32_t s) noexcept { return ((std::uint32_t) s & 1u) != 0; }

    /** How a publisher that finds current may enter. */
    struct Entry
    {
        enum Kind
        {
            wait,     // another publisher is writing
            enter,    // complete: from current to the next odd value
            takeOver, // the odd value of a writer judged gone: on to the next odd value
        };

        Kind kind;
        std::int32_t to;       // what the compare-and-swap stores
        std::int32_t entrySeq; // the even value the write completes from, at entrySeq + 2
    };

    /** abandoned: the odd value judged left by a dead writer, 0 when none. Taking over moves
        on to the next odd value, so readers stay off the record until the new write is
        complete, and a second publisher that judged the same makes no second entry. */
    static constexpr Entry entryFrom (std::int32_t current, std::int32_t abandoned) noexcept
    {
        if (!isOdd (current))
            return {Entry::enter, plus (current, 1), current};

        if (current == abandoned)
            return {Entry::takeOver, plus (current, 2), plus (current, 1)};

        return {Entry::wait, current, current};
    }
};
