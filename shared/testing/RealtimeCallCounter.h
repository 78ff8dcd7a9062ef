#pragma once

/** Counts the lock acquisitions and system calls that one thread makes while it counts.

    A test executable that links quorrin_realtime_call_counter has the C library's locking
    and system-call entry points wrapped by counting ones (pthread mutex, read-write and spin
    locks, semaphores and condition variables; write, read, poll, sleep, open, close, mmap,
    ioctl, socket sends, the raw syscall function and their relatives), so a test can show
    that an audio path calls none of them. Calls the C library makes inside itself are not
    seen; a lock or a message post from our code or the framework is.

    [the counting thread] every member.
*/
class RealtimeCallCounter
{
public:
    /** Starts counting on the calling thread, from zero. */
    RealtimeCallCounter () noexcept;
    ~RealtimeCallCounter () noexcept;

    RealtimeCallCounter (const RealtimeCallCounter&) = delete;
    RealtimeCallCounter& operator= (const RealtimeCallCounter&) = delete;

    long locks () const noexcept;
    long systemCalls () const noexcept;

    /** Stops and restarts counting on this thread (calls in between are not counted). */
    void pause () noexcept;
    void resume () noexcept;
};
