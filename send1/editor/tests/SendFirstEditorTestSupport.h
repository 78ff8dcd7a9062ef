#pragma once

#include "FakeArtwork.h"
#include "QuorrinSendProcessorEditor.h"
#include "SendFirstEdition.h"
#include "SendTestSupport.h"

#include <memory>

namespace send1_test
{
/** A first-edition Send on bus objects of its own, and its editor. */
struct EditorFixture
{
    explicit EditorFixture (EmbeddedResources artwork = ui_test::FakeArtwork::resources ())
        : editor (std::make_unique<send1::QuorrinSendProcessorEditor> (processor, artwork))
    {
    }

    ~EditorFixture ()
    {
        // As the plug-in wrappers do before they delete an editor.
        processor.editorBeingDeleted (editor.get ());
        editor.reset ();
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue ()); }
    void setPlain (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    OwnSharedObjects objects;
    QuorrinSendAudioProcessor processor{send1::edition ()};
    std::unique_ptr<send1::QuorrinSendProcessorEditor> editor;
};
} // namespace send1_test
