#pragma once

/** The ping's threads: started so that nobody waits for them while their resources are still
    reclaimed, and counted so that tests can wait until every one has done its work.
    [any thread]
*/
class PingThreads
{
public:
    /** Runs work on a thread of its own, joined by a detached second thread. False when no
        thread could be started (then work never runs). work must not throw. */
    static bool start (void (*work) ());

    /** Waits until every thread started so far has finished its work and, where a joiner
        holds it, has ended, so that a test's process can exit without a thread still
        releasing its thread-local state. False on time-out. [test code] */
    static bool waitForAll (int timeoutMs);
};
