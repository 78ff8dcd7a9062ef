#include "SavedStateGuard.h"

#include <cmath>
#include <cstring>

namespace
{
/** Reads markup the way juce::XmlDocument does where the two can agree, and gives up on
    everything else. The parser skips text it cannot read in ways that could hide a closing
    tag from it (a quote left open by a bad entity, an entity name running to the next ';'),
    and loops for ever on some of it (an '&' without a later ';'), so no such text is let
    through. */
class MarkupReader
{
public:
    MarkupReader (const char* t, std::size_t n) noexcept
        : text (t)
        , size (n)
    {
    }

    bool nestsWithin (int maxDepth) noexcept
    {
        int depth = 0;

        while (i < size)
        {
            const char c = text[i];

            if (c == '&')
            {
                if (!skipEntity ())
                    return false;
            }
            else if (c != '<')
            {
                ++i;
            }
            else if (startsWith ("<!--"))
            {
                if (!skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (!skipPast ("]]>"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                // Only before the first element: inside one, the parser loops for ever on a
                // processing instruction followed by text.
                if (elementSeen || !skipPast ("?>"))
                    return false;
            }
            else if (startsWith ("<!"))
            {
                return false; // a document type
            }
            else if (startsWith ("</"))
            {
                // The parser ends the open element at the next '>', whatever lies before it.
                if (!skipPast (">"))
                    return false;
                depth = depth > 0 ? depth - 1 : 0;
            }
            else
            {
                bool opens = false;
                if (!readTag (opens))
                    return false;
                elementSeen = true;
                if (opens && ++depth > maxDepth)
                    return false;
            }
        }

        return true;
    }

private:
    bool startsWith (const char* word) const noexcept
    {
        const auto n = std::strlen (word);
        return size - i >= n && std::memcmp (text + i, word, n) == 0;
    }

    bool skipPast (const char* word) noexcept
    {
        const auto n = std::strlen (word);
        for (std::size_t j = i; j + n <= size; ++j)
            if (std::memcmp (text + j, word, n) == 0)
            {
                i = j + n;
                return true;
            }
        return false;
    }

    static bool isNameChar (char c) noexcept
    {
        // ASCII only: the parser's own set is larger and depends on the locale beyond it.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == ':' || c == '.' || c == '-';
    }

    static bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void skipSpaces () noexcept
    {
        while (i < size && isSpace (text[i]))
            ++i;
    }

    bool readName () noexcept
    {
        const auto start = i;
        while (i < size && isNameChar (text[i]))
            ++i;
        return i > start;
    }

    bool readDigits (bool hex, int maxDigits) noexcept
    {
        int n = 0;
        while (i < size &&
               (std::isdigit ((unsigned char) text[i]) || (hex && std::isxdigit ((unsigned char) text[i]))))
        {
            ++i;
            ++n;
        }
        return n > 0 && n <= maxDigits;
    }

    /** The five named entities and numeric character references, each ended by ';'. */
    bool skipEntity () noexcept
    {
        ++i;
        for (const char* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
            if (startsWith (name))
            {
                i += std::strlen (name);
                return true;
            }

        if (i >= size || text[i] != '#')
            return false;
        ++i;

        const bool hex = i < size && text[i] == 'x';
        if (hex)
            ++i;

        if (!readDigits (hex, hex ? 8 : 12) || i >= size || text[i] != ';')
            return false;
        ++i;
        return true;
    }

    /** '<' name (name '=' quoted value)* ('>' or "/>"), with spaces between the parts. */
    bool readTag (bool& opens) noexcept
    {
        ++i;
        if (!readName ())
            return false;

        for (;;)
        {
            skipSpaces ();
            if (i >= size)
                return false;

            if (text[i] == '>')
            {
                ++i;
                opens = true;
                return true;
            }

            if (startsWith ("/>"))
            {
                i += 2;
                opens = false;
                return true;
            }

            if (!readName ())
                return false;
            skipSpaces ();
            if (i >= size || text[i] != '=')
                return false;
            ++i;
            skipSpaces ();
            if (i >= size || (text[i] != '"' && text[i] != '\''))
                return false;

            const char quote = text[i++];
            while (i < size && text[i] != quote)
            {
                if (text[i] == '<')
                    return false;
                if (text[i] == '&')
                {
                    if (!skipEntity ())
                        return false;
                }
                else
                {
                    ++i;
                }
            }

            if (i >= size)
                return false;
            ++i;
        }
    }

    const char* text;
    std::size_t size;
    std::size_t i = 0;
    bool elementSeen = false;
};
} // namespace

std::unique_ptr<juce::XmlElement> SavedStateGuard::parseXml (const char* text, std::size_t length)
{
    if (text == nullptr)
        return {};

    const auto* zero = static_cast<const char*> (std::memchr (text, 0, length));
    if (zero != nullptr)
        length = (std::size_t) (zero - text);

    if (length == 0 || length > (std::size_t) std::numeric_limits<int>::max () ||
        !isWellFormedUtf8 (text, length) || !nestsWithin (text, length, kMaxDepth))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}

bool SavedStateGuard::nestsWithin (const char* text, std::size_t length, int maxDepth) noexcept
{
    return MarkupReader (text, length).nestsWithin (maxDepth);
}

bool SavedStateGuard::isWellFormedUtf8 (const char* text, std::size_t size) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    while (i < size)
    {
        const unsigned c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        std::uint32_t cp, min;
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        }
        else
        {
            return false;
        }

        if (size - i <= (std::size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = s[i + (std::size_t) k];
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += (std::size_t) extra + 1;
    }

    return true;
}

bool SavedStateGuard::isPlausibleBase64Block (const char* text, std::size_t size) noexcept
{
    if (text == nullptr)
        return true;

    // JUCE reads the text up to its first zero byte.
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, size));
    const auto length = zero != nullptr ? (std::size_t) (zero - text) : size;
    const auto* dot = static_cast<const char*> (std::memchr (text, '.', length));

    if (dot == nullptr)
        return true;

    // Each character after the dot carries 6 bits.
    const auto characters = (std::uint64_t) (length - (std::size_t) (dot - text) - 1);
    const std::uint64_t capacity = (characters * 6 + 7) / 8;

    std::uint64_t claimed = 0;
    for (const char* c = text; c < dot; ++c)
    {
        if (*c < '0' || *c > '9')
            return false;
        claimed = claimed * 10 + (std::uint64_t) (*c - '0');
        if (claimed > capacity)
            return false;
    }

    return true;
}

bool SavedStateGuard::isFiniteNumber (const juce::String& text) noexcept
{
    // JUCE's reader, not strtod: the host may have set a locale whose decimal mark is a comma.
    auto p = text.getCharPointer ().findEndOfWhitespace ();
    if (p.isEmpty ())
        return false;

    const auto start = p;
    const double value = juce::CharacterFunctions::readDoubleValue (p);

    return p != start && p.findEndOfWhitespace ().isEmpty () && std::isfinite (value) &&
           std::abs (value) <= (double) std::numeric_limits<float>::max ();
}

void SavedStateGuard::removeNonFiniteValues (juce::XmlElement& state)
{
    for (auto* child = state.getFirstChildElement (); child != nullptr;)
    {
        auto* next = child->getNextElement ();

        if (child->hasAttribute ("value") && !isFiniteNumber (child->getStringAttribute ("value")))
            state.removeChildElement (child, true);

        child = next;
    }
}
