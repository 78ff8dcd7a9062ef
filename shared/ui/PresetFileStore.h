#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

/** Preset files of one plug-in: small XML files in a folder under the user's Documents
    folder, one empty element whose attributes hold normalised parameter values.

    The folder, the parameter IDs and the root element's tag are given by the edition, so
    every editor with presets uses this one store. Files are read as an XML reader reads
    them: UTF-8 with or without a byte-order mark, or UTF-16 with one; any root tag; children
    of the root are allowed and ignored. An attribute reads as its leading number, 0 when it
    has none, clamped to 0..1.

    Preset files are outside input: a file larger than kMaxFileBytes, not a regular file,
    not XML, with a document type, or nested deeper than kMaxElementDepth is ignored, and an
    attribute whose number is not finite leaves its parameter alone. Saving replaces the file
    in one step (a temporary file moved over it), and a name can only ever name one file
    directly in the folder.

    [message thread] only: it sets parameters with setValueNotifyingHost.
*/
class PresetFileStore
{
public:
    struct Layout
    {
        juce::String folder;                    // under Documents, e.g. "QuorrinReceive/Presets"
        std::vector<juce::String> parameterIds; // the attributes written, in this order
        juce::String rootTag = "PARAMETERS";    // loading accepts any tag
    };

    static constexpr const char* kExtension = ".preset";
    static constexpr const char* kDefaultName = "Default";
    /** A preset is a few hundred bytes; anything far larger is not one. */
    static constexpr juce::int64 kMaxFileBytes = 64 * 1024;
    /** Elements nested deeper than this are refused before parsing (the parser descends
        recursively); a preset is one element, maybe with a note or two inside. */
    static constexpr int kMaxElementDepth = 32;

    PresetFileStore (
        juce::AudioProcessorValueTreeState& state, Layout layout,
        juce::File documentsFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    juce::File getFolder () const { return folder; }
    const Layout& getLayout () const noexcept { return layout; }

    /** Creates the folder when it is missing (a failure is ignored) and returns the names,
        without extension, of the "*.preset" files directly in it, in the order the file
        system lists them. */
    juce::StringArray listPresets () const;

    /** The folder's child name + ".preset", or a default File when the name is empty or
        would reach outside the folder (a path separator or a control character). */
    juce::File fileFor (const juce::String& name) const;

    /** The name shortened, in whole characters, so that saving under it works: the preset
        file and the temporary file written beside it first (JUCE names that "." + name +
        "_temp" + up to 8 hex digits + ".preset") both stay within the folder's limit on the
        length of a file name, counted in UTF-8 bytes. A name that fits is returned as it is. */
    juce::String fitName (const juce::String& name) const;

    /** The longest name, in UTF-8 bytes, that fitName lets through in this folder. */
    int longestNameBytes () const;

    /** The longest start of text, in whole characters, of at most maxBytes UTF-8 bytes. */
    static juce::String firstBytes (const juce::String& text, int maxBytes);

    /** The preset name of a file: its name without a trailing ".preset", dots elsewhere kept
        ("Mix v1.2" and "Mix v1.2.preset" both name "Mix v1.2"). A name that would be left
        empty stays whole: ".preset" is a hidden name, not an extension. */
    static juce::String presetNameOf (const juce::File& file);

    /** The name that a file chosen in the save dialog stands for. The dialog starts in the
        preset folder, where a name typed with a folder ("mix/vocal") comes back as a file in
        a folder below it: such a file stands for its whole path from the preset folder, so
        that the name can be refused rather than shortened to "vocal". A file anywhere else
        (the dialog was moved) stands for its own name. A trailing ".preset" is dropped. */
    juce::String nameChosen (const juce::File& chosen) const;

    /** Applies the preset file of that name; a file named "Default" is a file like any other
        (the built-in settings are applyDefaults). Returns false when nothing was applied
        (missing, unreadable or refused file). */
    bool applyNamed (const juce::String& name);

    /** Every preset parameter returns to its default. */
    void applyDefaults ();

    /** Applies a preset file; false when the file is missing or refused. */
    bool loadFile (const juce::File& file);

    /** Applies preset text; false when it is refused. */
    bool applyText (const juce::String& text);

    /** The preset text of the current settings (the file's whole contents). */
    juce::String toText () const;

    /** Writes the current settings as name + ".preset"; false when the name is refused
        (PresetNameRule) or the write failed, in which case an existing file is left whole. */
    bool save (const juce::String& name) const;

private:
    juce::AudioProcessorValueTreeState& state;
    Layout layout;
    juce::File folder;
};
