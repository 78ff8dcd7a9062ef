#pragma once

#include "SharedAudioBusSegment.h"

#include <cstdint>

/** The machine-wide bus object mapped read-only, so that looking cannot change what the
    plug-ins do. For the test tools that check what a Send published.

    [any thread] once open: record() reads atomics only, no system call.
*/
class ReadOnlyBus
{
public:
    struct Record
    {
        bool complete = false; // false: not written yet, or overwritten while it was read
        std::int64_t position = 0;
        std::int32_t numSamples = 0;
    };

    ReadOnlyBus ();
    ~ReadOnlyBus ();
    ReadOnlyBus (const ReadOnlyBus&) = delete;
    ReadOnlyBus& operator= (const ReadOnlyBus&) = delete;

    /** Null when the bus object does not exist or is too small; why is in error(). */
    const SharedAudioBusSegment* segment () const { return segment_; }
    const char* error () const { return error_; }

    /** Record n of a ring, when it is still in the ring and complete. */
    static Record record (const SharedAudioBus& bus, std::uint64_t n);

private:
    const SharedAudioBusSegment* segment_ = nullptr;
    const char* error_ = "";
};
