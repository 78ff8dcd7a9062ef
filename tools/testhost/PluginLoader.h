#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

class HostedPlugin;

/** Loads plug-in bundles by path, through JUCE's VST3 and LV2 hosting.

    A ".vst3" bundle is scanned as VST3. A ".lv2" bundle is loaded into the LV2 world and
    its plug-in found by the URI that its manifest names; note that the LV2 world also
    holds what lies in ~/.lv2, which wins for a URI found in both places, so tests give
    their process a HOME of its own.

    [message thread] only; keep it alive longer than every plug-in it loaded.
*/
class PluginLoader
{
public:
    PluginLoader ();
    ~PluginLoader ();

    /** Scans a bundle once per process and keeps its description, as a host keeps its
        plug-in list: JUCE's VST3 scan builds a throwaway instance of the plug-in, which a
        host does once, not at every insert. False (with error) when nothing is found. */
    bool describe (const juce::File& bundle, juce::PluginDescription& description, juce::String& error);

    /** Creates an instance, or returns null and fills error. */
    std::unique_ptr<HostedPlugin> load (const juce::File& bundle, double sampleRate, int maxBlockSize,
                                        juce::String& error);

    /** The plug-in URI that an LV2 bundle's manifest declares, or an empty string. */
    static juce::String lv2UriOf (const juce::File& bundle);

private:
    juce::AudioPluginFormatManager formats;
    std::map<juce::String, juce::PluginDescription> scanned;
};
