#pragma once

#include <juce_events/juce_events.h>

/** Runs the host's message loop for a while without a display.

    JUCE's modal loops are compiled out here, so the pump dispatches the platform queue
    directly: hosted VST3 plug-ins report latency and parameter changes through
    asynchronous calls that only land while this loop runs.

    [message thread] only.
*/
class MessagePump
{
public:
    /** Dispatches messages until the given time has passed; returns at once for 0. */
    static void runFor (int milliseconds);

    /** Dispatches messages until the millisecond counter reaches the deadline. */
    static void runUntil (juce::uint32 millisecondCounterDeadline);

    /** Dispatches what is pending now, without waiting. */
    static void dispatchPending ();

    /** Dispatches messages until the condition holds or the time is up; returns the
        milliseconds it took, or -1 when it timed out. */
    template <typename Condition>
    static int runUntilTrue (Condition condition, int timeoutMs)
    {
        const auto start = juce::Time::getMillisecondCounter ();
        while (!condition ())
        {
            if (juce::Time::getMillisecondCounter () - start > static_cast<juce::uint32> (timeoutMs))
                return -1;
            runFor (5);
        }
        return static_cast<int> (juce::Time::getMillisecondCounter () - start);
    }
};
