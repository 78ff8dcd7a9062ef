#pragma once

#include "FakeArtwork.h"
#include "PresetTestSupport.h"
#include "QuorrinSendAudioProcessor.h"
#include "QuorrinSendProcessorEditor.h"
#include "SendIIEdition.h"
#include "SendTestSupport.h"

#include <memory>

namespace send2_test
{
/** A Send II processor on bus objects of its own, its editor and a Documents folder of its own. */
struct EditorFixture
{
    explicit EditorFixture (EmbeddedResources artwork = ui_test::FakeArtwork::resources ())
        : editor (std::make_unique<QuorrinSendProcessorEditor> (processor, artwork, documents.documents))
    {
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue ()); }
    void setPlain (const char* id, float value)
    {
        parameter (id).setValueNotifyingHost (parameter (id).convertTo0to1 (value));
    }

    OwnSharedObjects objects;
    ui_test::TemporaryDocuments documents;
    QuorrinSendAudioProcessor processor{send2::edition ()};
    std::unique_ptr<QuorrinSendProcessorEditor> editor;
};
} // namespace send2_test
