#pragma once

/** Counts every allocation the process makes while an instance lives.

    A test executable that links quorrin_allocation_counter has its global allocation
    functions replaced by counting ones, so a test can show that an audio path allocates
    nothing once it has been prepared. Only one counter may live at a time.

    [test thread]
*/
class AllocationCounter
{
public:
    AllocationCounter () noexcept;
    ~AllocationCounter () noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    /** Allocations since construction, on any thread. */
    long count () const noexcept;
};
