// Writes a saved-state folder for "jalv -l": a manifest and a state holding one damaged state
// of a Quorrin LV2 plug-in, stored the way JUCE's LV2 client stores a state (the blob in
// JUCE's base64 form, under the plug-in's "StateString" key).
//
// usage: quorrin_damaged_lv2_state <plug-in URI> <send|receiver> <value text|deep|count=N> <folder>
//   value text: every parameter's value is this text ("NaN", "inf", ...)
//   deep:       the state's text is 300 000 elements nested in each other
//   count=N:    a good state whose base64 text claims N bytes ("-1", "3000000000", ...)
#include "StateBlob.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

namespace
{
const char* const kReceiverIds[] = {"receiver",   "sync_enabled", "attack",     "release",  "amount",
                                    "threshold",  "bypass",       "lookahead",  "eq_carve", "meter_source",
                                    "carve_freq", "carve_depth",  "carve_width"};
const char* const kSendIds[] = {
    "bus",        "gate",          "compEnabled", "eqEnabled",     "compressorFirst", "preProcess",
    "sendBypass", "compThreshold", "compMakeup",  "compLimit",     "lowShelfFreq",    "lowShelfGain",
    "peakFreq",   "peakGain",      "peakQ",       "highShelfFreq", "highShelfGain"};

juce::MemoryBlock damagedBlob (bool send, const juce::String& damage)
{
    juce::MemoryBlock blob;

    if (damage.startsWith ("count="))
        return damagedBlob (send, "0.5");

    if (damage == "deep")
    {
        const auto text =
            juce::String::repeatedString ("<a>", 300000) + juce::String::repeatedString ("</a>", 300000);
        const auto length = (juce::uint32) text.getNumBytesAsUTF8 ();
        const juce::uint32 header[] = {juce::ByteOrder::swapIfBigEndian (StateBlob::kMagic),
                                       juce::ByteOrder::swapIfBigEndian (length)};
        blob.append (header, sizeof (header));
        blob.append (text.toRawUTF8 (), length + 1);
        return blob;
    }

    juce::XmlElement state ("Parameters");
    const auto add = [&] (const char* id)
    {
        auto* param = state.createNewChildElement ("PARAM");
        param->setAttribute ("id", id);
        param->setAttribute ("value", damage);
    };
    if (send)
        for (const char* id : kSendIds)
            add (id);
    else
        for (const char* id : kReceiverIds)
            add (id);

    StateBlob::write (state, blob); // both plug-ins store this same blob form
    return blob;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 5 || (std::strcmp (argv[2], "send") != 0 && std::strcmp (argv[2], "receiver") != 0))
    {
        std::fprintf (stderr, "usage: %s <plug-in URI> <send|receiver> <value text|deep> <folder>\n",
                      argv[0]);
        return 2;
    }

    const juce::String uri (argv[1]);
    const auto blob = damagedBlob (std::strcmp (argv[2], "send") == 0, argv[3]);
    const juce::File folder (juce::File::getCurrentWorkingDirectory ().getChildFile (argv[4]));

    const juce::String prefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";
    const auto manifest = prefixes + "<state.ttl>\n    a pset:Preset ;\n    lv2:appliesTo <" + uri +
                          "> ;\n    rdfs:seeAlso <state.ttl> .\n";
    auto text = blob.toBase64Encoding ();
    if (juce::String (argv[3]).startsWith ("count="))
        text = juce::String (argv[3]).fromFirstOccurrenceOf ("=", false, false) +
               text.fromFirstOccurrenceOf (".", true, false);

    const auto state = prefixes + "<>\n    a pset:Preset ;\n    lv2:appliesTo <" + uri +
                       "> ;\n    state:state [\n        <" + uri + ":StateString> \"" + text +
                       "\"\n    ] .\n";

    const bool written = folder.createDirectory ().wasOk () &&
                         folder.getChildFile ("manifest.ttl").replaceWithText (manifest) &&
                         folder.getChildFile ("state.ttl").replaceWithText (state);
    return written ? 0 : 1;
}
