/*
 * Decides whether a text can serve as a preset name and what its row shows. The refusal check runs
 * its tests in a fixed order and returns the sentence of the first that fails. The row text reuses
 * the blank and built-in tests to decide when the extension is added.
 */
#include "PresetNameRule.h"

#include "PresetFileStore.h"

namespace
{
/** Characters that take no ink, beyond the ASCII whitespace JUCE trims: no-break and other
    Unicode spaces, zero-width characters, bidirectional marks and the byte-order mark. */
bool drawsNothing (juce::juce_wchar c)
{
    // The ranges include both ends: a name of 0x200b alone lies within 0x2000 to 0x200f and counts
    // as blank.
    return juce::CharacterFunctions::isWhitespace (c) || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) || (c >= 0x205f && c <= 0x2064) ||
           c == 0x3000 || c == 0xfeff;
}

bool isControl (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f;
}

bool holdsAFolder (const juce::String& name)
{
    // Both slashes are refused on every platform, in step with PresetFileStore::fileFor, which
    // gives no file for either.
    if (name.containsAnyOf ("/\\"))
        return true;
    for (auto p = name.getCharPointer (); !p.isEmpty (); ++p)
        if (isControl (*p))
            return true;
    return false;
}

/** The name as a message can quote it: control characters left out. */
juce::String printable (const juce::String& name)
{
    juce::String shown;
    for (auto p = name.getCharPointer (); !p.isEmpty (); ++p)
        if (!isControl (*p))
            shown += juce::String::charToString (*p);
    return shown;
}
} // namespace

bool PresetNameRule::isBlank (const juce::String& name)
{
    // An empty name never enters the loop and so counts as blank.
    for (auto p = name.getCharPointer (); !p.isEmpty (); ++p)
        if (!drawsNothing (*p))
            return false;
    return true;
}

bool PresetNameRule::isBuiltIn (const juce::String& name)
{
    const auto trimmed = name.trim ();
    return juce::File::areFileNamesCaseSensitive ()
               ? trimmed == PresetFileStore::kDefaultName
               : trimmed.equalsIgnoreCase (PresetFileStore::kDefaultName);
}

juce::String PresetNameRule::whyRefused (const juce::String& name)
{
    // Tested first, so a lone tab gets this sentence rather than the one about control characters.
    if (isBlank (name))
        return "A preset needs a name. Type one with at least one letter, digit or sign.";
    if (holdsAFolder (name))
        return "\"" + printable (name) +
               "\" cannot be a preset name: presets are kept directly in the presets folder, so a name "
               "cannot hold a folder (\"/\" or \"\\\") or a control character.";
    if (isBuiltIn (name))
        return "\"" + juce::String (PresetFileStore::kDefaultName) +
               "\" is the name of the built-in settings. Save the preset under another name.";
    return {};
}

juce::String PresetNameRule::rowText (const juce::String& name)
{
    // A file "Default.preset" is listed with its extension, while "Mix.preset" shows as "Mix".
    return isBlank (name) || isBuiltIn (name) ? name + PresetFileStore::kExtension : name;
}
