#pragma once

#include "TimelinePlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** One plug-in instance in the test host: its parameters by name, its play head, and
    block-by-block processing of a stereo buffer in place.

    [message thread] everything but process(), which the host calls on its own schedule
    (the test host runs audio and messages on one thread, between blocks).
*/
class HostedPlugin
{
public:
    HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instance, double sampleRate, int maxBlockSize);
    ~HostedPlugin ();

    juce::AudioPluginInstance& instance () noexcept { return *plugin; }
    TimelinePlayHead& playHead () noexcept { return transport; }

    /** Finds a parameter by its display name (exactly), or by its parameter ID. Null if none. */
    juce::AudioProcessorParameter* findParameter (const juce::String& nameOrId) const;

    /** The parameter by name or ID; throws std::runtime_error when the plug-in lacks it. */
    juce::AudioProcessorParameter& parameter (const juce::String& nameOrId) const;

    /** Sets a parameter from its text, as a user typing into the host's generic editor. */
    void setParameterText (const juce::String& nameOrId, const juce::String& text);
    void setParameterNormalised (const juce::String& nameOrId, float value);
    float parameterNormalised (const juce::String& nameOrId) const;
    juce::String parameterText (const juce::String& nameOrId) const;

    /** Re-prepares the plug-in (as a host does after a stop, or a rate or block change). */
    void prepare (double sampleRate, int maxBlockSize);

    /** Processes a stereo block in place; positionSamples goes to the play head first. */
    void process (juce::AudioBuffer<float>& stereo, std::int64_t positionSamples);

    /** The plug-in's own saved state as text: what the wrapper stores for it, unwrapped
        from the VST3 host's container when there is one. */
    juce::String savedStateText ();

    int latencySamples () const { return plugin->getLatencySamples (); }
    int maxBlockSize () const noexcept { return maxBlock; }
    double sampleRate () const noexcept { return rate; }

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    TimelinePlayHead transport;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
    double rate;
    int maxBlock;
};
