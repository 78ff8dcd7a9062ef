#include "MessagePump.h"

namespace juce
{
// JUCE's Linux message queue; the plug-in client's own message thread uses the same call.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

void MessagePump::dispatchPending ()
{
    // Bounded, so a message that keeps re-posting itself cannot hold the caller forever.
    for (int i = 0; i < 1000; ++i)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            return;
}

void MessagePump::runUntil (juce::uint32 deadline)
{
    for (;;)
    {
        dispatchPending ();

        const auto now = juce::Time::getMillisecondCounter ();
        if (static_cast<juce::int32> (deadline - now) <= 0)
            return;

        juce::Thread::sleep (juce::jmin (1, static_cast<int> (deadline - now)));
    }
}

void MessagePump::runFor (int milliseconds)
{
    if (milliseconds <= 0)
    {
        dispatchPending ();
        return;
    }

    runUntil (juce::Time::getMillisecondCounter () + static_cast<juce::uint32> (milliseconds));
}
