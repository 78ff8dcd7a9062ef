/*
 * Turns a bundle path into a hosted plug-in. load gets a description from describe, which answers
 * from the scanned map or asks the format that matches the file extension, and the format manager
 * then creates the instance from it. LV2 plug-ins are looked up by URI instead of by path, so
 * lv2UriOf first takes that URI from the bundle's manifest text.
 */
#include "PluginLoader.h"

#include "HostedPlugin.h"

PluginLoader::PluginLoader ()
{
    // The format manager takes ownership of the formats added to it.
    formats.addFormat (new juce::VST3PluginFormat ());
    formats.addFormat (new juce::LV2PluginFormat ());
}

PluginLoader::~PluginLoader () = default;

juce::String PluginLoader::lv2UriOf (const juce::File& bundle)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString ();

    // The plug-in subject is the URI in angle brackets followed by "a lv2:Plugin".
    for (int start = manifest.indexOfChar ('<'); start >= 0; start = manifest.indexOfChar (start + 1, '<'))
    {
        const auto end = manifest.indexOfChar (start, '>');
        if (end < 0)
            break;

        // Trimming lets the type stand on the line after the subject. Other subjects in angle
        // brackets fail the test and the search moves on to the next one.
        const auto rest = manifest.substring (end + 1).trimStart ();
        if (rest.startsWith ("a lv2:Plugin") || rest.startsWith ("a <http://lv2plug.in/ns/lv2core#Plugin>"))
        {
            const auto uri = manifest.substring (start + 1, end);

            // A relative URI names a resource inside the bundle; lilv resolves it so.
            const auto colon = uri.indexOfChar (':');
            // A colon marks an absolute URI only after scheme characters: "urn:example:gain" is
            // returned as it stands, while "gain" has no colon and is appended to the bundle's own
            // URL.
            if (colon > 0 && uri.substring (0, colon).containsOnly (
                                 "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-."))
                return uri;
            return juce::URL (bundle).toString (false) + "/" + uri;
        }
    }
    return {};
}

bool PluginLoader::describe (const juce::File& bundle, juce::PluginDescription& description,
                             juce::String& error)
{
    const auto key = bundle.getFullPathName ();
    // A hit skips the disk altogether, so a bundle replaced during the loader's lifetime keeps its
    // first description.
    if (const auto it = scanned.find (key); it != scanned.end ())
    {
        description = it->second;
        return true;
    }

    if (!bundle.exists ())
    {
        error = "no bundle at " + key;
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> found;

    if (bundle.hasFileExtension ("vst3"))
    {
        for (auto* format : formats.getFormats ())
            if (format->getName () == "VST3")
                format->findAllTypesForFile (found, key);
    }
    else if (bundle.hasFileExtension ("lv2"))
    {
        const auto uri = lv2UriOf (bundle);
        for (auto* format : formats.getFormats ())
        {
            if (format->getName () != "LV2")
                continue;

            // The search path names the folder that holds the bundle. This has to come before the
            // lookup by URI, which finds what the LV2 world has loaded.
            format->searchPathsForPlugins (
                juce::FileSearchPath (bundle.getParentDirectory ().getFullPathName ()), false, false);
            format->findAllTypesForFile (found, uri);
        }
    }
    else
    {
        error = "not a .vst3 or .lv2 bundle: " + key;
        return false;
    }

    if (found.isEmpty ())
    {
        error = "no plug-in found in " + key;
        return false;
    }

    // A bundle with several plug-ins yields its first. Failures return earlier and are not cached,
    // so a later call scans again.
    description = *found.getFirst ();
    scanned[key] = description;
    return true;
}

std::unique_ptr<HostedPlugin> PluginLoader::load (const juce::File& bundle, double sampleRate,
                                                  int maxBlockSize, juce::String& error)
{
    juce::PluginDescription description;
    if (!describe (bundle, description, error))
        return nullptr;

    auto instance = formats.createPluginInstance (description, sampleRate, maxBlockSize, error);
    if (instance == nullptr)
        return nullptr;

    return std::make_unique<HostedPlugin> (std::move (instance), sampleRate, maxBlockSize);
}
