#pragma once

#include <juce_core/juce_core.h>

/** Which names a preset may be saved under, and the text its row shows in a preset box.

    Every name the save dialog gives back passes here before anything is written, so a name
    is either saved whole, as one file directly in the presets folder, or refused with a
    sentence that says why. A name is refused when it is blank (only spaces or other
    characters that draw nothing), when it holds a folder ("mix/vocal", a backslash or a
    control character), or when it is the built-in "Default" row's (compared as the file
    system compares names, spaces around it ignored): a file of that name would list as a
    second "Default" that looks like the built-in row.

    Files that already carry such a name (written by hand or by an older build) still load:
    their row shows the file's whole name, extension included, so that it never looks like
    another row. [any thread]: plain functions of text.
*/
struct PresetNameRule
{
    /** Empty when the name may be saved; otherwise the sentence that tells the user why not. */
    static juce::String whyRefused (const juce::String& name);

    /** True when the name is the built-in row's, as the file system compares names. */
    static bool isBuiltIn (const juce::String& name);

    /** True when the name draws nothing: whitespace, spacing marks and invisible format
        characters only, or no character at all. */
    static bool isBlank (const juce::String& name);

    /** The text of the row that loads the preset file of that name: the name itself, or the
        file name with its extension for a name that could not be saved today. */
    static juce::String rowText (const juce::String& name);
};
