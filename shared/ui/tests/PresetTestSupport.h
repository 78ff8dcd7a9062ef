#pragma once

#include "CoordinationTestProcessor.h"
#include "PresetFileStore.h"

namespace ui_test
{
/** A processor with the Receiver's parameters: floats, switches and choices. */
using PresetProcessor = CoordinationTestProcessor;

inline float normalised (PresetProcessor& p, const char* id)
{
    return p.parameter (id).getValue ();
}
inline void setNormalised (PresetProcessor& p, const char* id, float value)
{
    p.parameter (id).setValueNotifyingHost (value);
}

/** A Documents folder of its own, removed at the end. */
struct TemporaryDocuments
{
    TemporaryDocuments ();
    ~TemporaryDocuments ();

    PresetFileStore::Layout layout () const;
    juce::File presets () const { return documents.getChildFile ("QuorrinTest/Presets"); }

    juce::File documents;
};
} // namespace ui_test
