#pragma once

#include "MessageQueuePump.h"
#include "ProcessorTestSupport.h"
#include "QuorrinReceiverProcessorEditor.h"
#include "Receiver2Edition.h"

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

    receiver2_test::Receiver receiver{receiver2::edition ()};
    std::unique_ptr<QuorrinReceiverProcessorEditor> editor;
    QuorrinReceiverAudioProcessor& processor () { return *receiver.processor; }
};

juce::Image render (juce::Component& component);

using ui_test::pumpUntil;

/** The presets folder of the tests' own Documents. */
juce::File presetFolder ();
} // namespace editor_test
