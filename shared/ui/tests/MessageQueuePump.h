#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// JUCE's Linux message queue; the plug-in client's own message thread uses the same call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace ui_test
{
/** Dispatches messages on this (the message) thread until the condition holds; false
    after the time-out. JUCE's modal loops are compiled out, so tests pump by hand. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 5000)
{
    const auto start = juce::Time::getMillisecondCounter ();
    while (!condition ())
    {
        if (juce::Time::getMillisecondCounter () - start > static_cast<juce::uint32> (timeoutMs))
            return false;
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield ();
    }
    return true;
}
} // namespace ui_test
