#pragma once

#include "ParamSyncEdition.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

/** Listens to an edition's synced parameters in a parameter tree and reports the changes
    that are published, whatever thread makes them (the editor, the host's automation,
    possibly on its audio thread).

    [message thread or the thread that switches sync] add, remove; [thread that changed the
    parameter] the callback.
*/
class ParamSyncListeners : private juce::AudioProcessorValueTreeState::Listener
{
public:
    using Callback = std::function<void (const juce::String& parameterID)>;

    ParamSyncListeners (juce::AudioProcessorValueTreeState& tree, const ParamSyncEdition& edition,
                        Callback onPublishableChange);

    ParamSyncListeners (const ParamSyncListeners&) = delete;
    ParamSyncListeners& operator= (const ParamSyncListeners&) = delete;

    /** Registers as listener of each synced ID, in record order. */
    void add ();

    /** Unregisters from each synced ID. */
    void remove ();

    /** The edition's IDs whose changes never publish. */
    bool isNeverPublished (const juce::String& parameterID) const noexcept;

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    juce::AudioProcessorValueTreeState& apvts;
    const ParamSyncEdition& edition;
    Callback onChange;
};
