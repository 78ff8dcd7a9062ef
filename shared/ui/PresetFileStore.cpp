#include "PresetFileStore.h"

#include "PresetNameRule.h"

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** What the temporary file of a save adds to the preset file's name: JUCE's TemporaryFile
    beside a target is named "." + the target's name without extension + "_temp" + the hex
    digits of a random 32-bit number (up to 8) + the extension. */
constexpr int kTemporaryNameExtraBytes = 1 + 5 + 8;
/** The limit of Linux's and macOS's usual file systems, for a folder that tells none. */
constexpr long kUsualNameMax = 255;

/** The longest file name, in bytes, that the folder's file system takes; a folder not made
    yet is asked through the nearest one above it that exists. */
long nameMaxOf (juce::File folder)
{
    for (;;)
    {
        const auto limit = ::pathconf (folder.getFullPathName ().toRawUTF8 (), _PC_NAME_MAX);
        if (limit > 0)
            return limit;
        const auto parent = folder.getParentDirectory ();
        if (parent == folder)
            return kUsualNameMax;
        folder = parent;
    }
}

/** Reads a regular file of at most maxBytes; anything else (a folder, a pipe, a device, a
    larger file) yields nothing, without blocking. */
bool readSmallRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    const int fd = ::open (file.getFullPathName ().toRawUTF8 (), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = false;
    struct stat info
    {
    };
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxBytes)
    {
        out.setSize (static_cast<size_t> (info.st_size));
        size_t got = 0;
        while (got < out.getSize ())
        {
            const auto n = ::read (fd, static_cast<char*> (out.getData ()) + got, out.getSize () - got);
            if (n <= 0)
                break;
            got += static_cast<size_t> (n);
        }
        out.setSize (got);
        ok = true;
    }
    ::close (fd);
    return ok;
}

/** Skips to just past `end`; false when it never comes. */
bool skipPast (const char*& p, const char* end, const char* terminator)
{
    const auto* found = std::strstr (p, terminator);
    if (found == nullptr || found >= end)
        return false;
    p = found + std::strlen (terminator);
    return true;
}

/** True when the markup nests elements no deeper than maxDepth. Checked before parsing, as
    the parser descends recursively. Declarations, processing instructions, comments and
    character data are skipped; anything else that starts with "<!" (a document type, whose
    entities the parser would expand recursively) is refused. */
bool nestingWithin (const juce::String& text, int maxDepth)
{
    const char* p = text.toRawUTF8 ();
    const char* const end = p + std::strlen (p);
    int depth = 0;

    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (std::strncmp (p, "<?", 2) == 0)
        {
            if (!skipPast (p, end, "?>"))
                return false;
            continue;
        }
        if (std::strncmp (p, "<!--", 4) == 0)
        {
            if (!skipPast (p, end, "-->"))
                return false;
            continue;
        }
        if (std::strncmp (p, "<![CDATA[", 9) == 0)
        {
            if (!skipPast (p, end, "]]>"))
                return false;
            continue;
        }
        if (p[1] == '!')
            return false;

        const bool closing = p[1] == '/';
        // To the end of the tag; '>' inside a quoted attribute value does not end it.
        char quote = 0;
        const char* q = p + 1;
        for (; q < end; ++q)
        {
            if (quote != 0)
            {
                if (*q == quote)
                    quote = 0;
            }
            else if (*q == '"' || *q == '\'')
                quote = *q;
            else if (*q == '>')
                break;
        }
        if (q >= end)
            return false;

        if (closing)
            --depth;
        else if (q[-1] != '/')
        {
            if (++depth > maxDepth)
                return false;
        }
        else if (depth + 1 > maxDepth)
            return false;

        p = q + 1;
    }
    return true;
}

/** The file's text as an XML reader decodes it: UTF-16 after its byte-order mark, else
    UTF-8 with or without one. False for bytes that are not valid UTF-8, so that nothing
    else becomes a string. */
bool decodeText (const juce::MemoryBlock& data, juce::String& text)
{
    const auto* bytes = static_cast<const char*> (data.getData ());
    int size = static_cast<int> (data.getSize ());
    if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) ||
                      juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
    {
        text = juce::String::createStringFromData (bytes, size);
        return true;
    }
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    if (!juce::CharPointer_UTF8::isValidString (bytes, size))
        return false;
    text = juce::String::fromUTF8 (bytes, size);
    return true;
}

/** The attribute's text read as a number: its leading number ("0.5abc" reads 0.5), 0 when
    it has none. False for a number that is not finite, which never reaches a parameter. */
bool readNumber (const juce::String& text, double& value)
{
    value = text.getDoubleValue ();
    return std::isfinite (value);
}
} // namespace

PresetFileStore::PresetFileStore (juce::AudioProcessorValueTreeState& s, Layout l, juce::File documents)
    : state (s)
    , layout (std::move (l))
    , folder (documents.getChildFile (layout.folder))
{
}

juce::StringArray PresetFileStore::listPresets () const
{
    if (!folder.isDirectory ())
        folder.createDirectory ();

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, juce::String ("*") + kExtension,
                                                            juce::File::findFiles))
        names.add (presetNameOf (entry.getFile ()));
    return names;
}

int PresetFileStore::longestNameBytes () const
{
    const auto limit =
        nameMaxOf (folder) - static_cast<long> (std::strlen (kExtension)) - kTemporaryNameExtraBytes;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (std::numeric_limits<int>::max ()), limit));
}

juce::String PresetFileStore::fitName (const juce::String& name) const
{
    return firstBytes (name, longestNameBytes ());
}

juce::String PresetFileStore::firstBytes (const juce::String& text, int maxBytes)
{
    auto end = text.getCharPointer ();
    for (int used = 0; !end.isEmpty (); ++end)
    {
        used += static_cast<int> (juce::CharPointer_UTF8::getBytesRequiredFor (*end));
        if (used > maxBytes)
            return juce::String (text.getCharPointer (), end);
    }
    return text;
}

juce::String PresetFileStore::presetNameOf (const juce::File& file)
{
    const auto name = file.getFileName ();
    // The same comparison as the folder listing's "*.preset".
    const bool typedExtension = juce::File::areFileNamesCaseSensitive ()
                                    ? name.endsWith (kExtension)
                                    : name.endsWithIgnoreCase (kExtension);
    const int length = name.length () - juce::String (kExtension).length ();
    return typedExtension && length > 0 ? name.substring (0, length) : name;
}

juce::File PresetFileStore::fileFor (const juce::String& name) const
{
    if (name.isEmpty () || name.containsAnyOf ("/\\"))
        return {};
    for (auto p = name.getCharPointer (); !p.isEmpty (); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return {};

    const auto file = folder.getChildFile (name + kExtension);
    if (file.getParentDirectory () != folder || file.getFileName () != name + kExtension)
        return {};
    return file;
}

juce::String PresetFileStore::nameChosen (const juce::File& chosen) const
{
    if (!chosen.isAChildOf (folder) || chosen.getParentDirectory () == folder)
        return presetNameOf (chosen);

    // The path below the preset folder, with '/' between its parts, the extension dropped.
    auto path = chosen.getRelativePathFrom (folder).replaceCharacter (juce::File::getSeparatorChar (), '/');
    const bool typedExtension = juce::File::areFileNamesCaseSensitive ()
                                    ? path.endsWith (kExtension)
                                    : path.endsWithIgnoreCase (kExtension);
    if (typedExtension && !path.endsWith (juce::String ("/") + kExtension))
        path = path.dropLastCharacters (juce::String (kExtension).length ());
    return path;
}

bool PresetFileStore::applyNamed (const juce::String& name)
{
    const auto file = fileFor (name);
    return file != juce::File () && loadFile (file);
}

void PresetFileStore::applyDefaults ()
{
    for (const auto& id : layout.parameterIds)
        if (auto* parameter = state.getParameter (id))
            parameter->setValueNotifyingHost (parameter->getDefaultValue ());
}

bool PresetFileStore::loadFile (const juce::File& file)
{
    juce::MemoryBlock data;
    juce::String text;
    return readSmallRegularFile (file, kMaxFileBytes, data) && decodeText (data, text) && applyText (text);
}

bool PresetFileStore::applyText (const juce::String& text)
{
    if (!nestingWithin (text, kMaxElementDepth))
        return false;

    const auto element = juce::XmlDocument::parse (text);
    if (element == nullptr)
        return false;

    for (const auto& id : layout.parameterIds)
    {
        auto* parameter = state.getParameter (id);
        double value = 0.0;
        if (parameter == nullptr || !element->hasAttribute (id) ||
            !readNumber (element->getStringAttribute (id), value))
            continue;
        parameter->setValueNotifyingHost (static_cast<float> (juce::jlimit (0.0, 1.0, value)));
    }
    return true;
}

juce::String PresetFileStore::toText () const
{
    juce::XmlElement element (layout.rootTag);
    for (const auto& id : layout.parameterIds)
        if (auto* parameter = state.getParameter (id))
            element.setAttribute (id, static_cast<double> (parameter->getValue ()));
    return element.toString ();
}

bool PresetFileStore::save (const juce::String& name) const
{
    const auto file = fileFor (name);
    if (file == juce::File () || PresetNameRule::whyRefused (name).isNotEmpty ())
        return false;
    if (!folder.isDirectory ())
        folder.createDirectory ();
    // Written to a temporary file beside it and moved over it: a failed write leaves the
    // old file whole. A link at the name is replaced, never followed.
    return file.replaceWithText (toText (), false, false, "\r\n");
}
