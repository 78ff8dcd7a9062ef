#pragma once

#include "EmbeddedResources.h"

#include <string>
#include <vector>

namespace ui_test
{
/** Artwork for tests: every resource name that starts with a known prefix is a small PNG;
    every lookup is recorded, so tests see which frames were decoded. */
struct FakeArtwork
{
    static EmbeddedResources resources ();
    static std::vector<std::string>& lookups ();
    /** Names that are missing even though their prefix is known. */
    static std::vector<std::string>& missing ();
    static void reset ();
};

/** Runs the message queue until the condition holds; false after the time-out. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 5000);

bool dispatchPendingMessages ();
} // namespace ui_test

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

template <typename Condition>
bool ui_test::pumpUntil (Condition condition, int timeoutMs)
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
