#pragma once

#include "ProcessorTestSupport.h"
#include "QuorrinReceiverProcessorEditor.h"

#include <memory>
#include <string>
#include <vector>

namespace editor_test
{
/** The bundle's artwork (none in builds without it), with every lookup recorded, so tests
    see which frames and images were asked for. */
struct RecordedArtwork
{
    static EmbeddedResources resources ();
    static std::vector<std::string>& lookups ();
    static int count (const std::string& prefix);
    static bool asked (const std::string& name);
};

/** A Receiver and its editor with the recorded artwork. */
struct EditorFixture
{
    EditorFixture ();
    ~EditorFixture ();

    receiver2_test::Receiver receiver;
    std::unique_ptr<QuorrinReceiverProcessorEditor> editor;
    QuorrinReceiverAudioProcessor& processor () { return *receiver.processor; }
};

juce::Image render (juce::Component& component);

/** Dispatches messages until the condition holds; false after the time-out. */
template <typename Condition>
bool pumpUntil (Condition condition, int timeoutMs = 5000);

/** The presets folder of the tests' own Documents. */
juce::File presetFolder ();
} // namespace editor_test

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

template <typename Condition>
bool editor_test::pumpUntil (Condition condition, int timeoutMs)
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
