#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

/** The checks a saved state passes before JUCE's XML parser or a parameter sees it.

    A host hands back whatever bytes it stored, so the text may be damaged or made up:
    - JUCE's parser recurses once per nested element (and its element and value-tree code
      after it), so text nesting deeper than any saved state of these plug-ins is refused
      before parsing. The nesting is measured by a strict reading of the markup that never
      counts less than the parser would nest: anything it cannot read exactly the way the
      parser does (a document type, whose entities could hold elements; an unknown entity;
      a malformed tag) is refused; a state written by JUCE never holds any of these.
    - Text that is not well-formed UTF-8 is refused: JUCE's string and XML code can read
      past the end of a buffer on malformed sequences.
    - A parameter value that is not a finite number ("nan", "inf", "1e39" for a float,
      "abc") never reaches a parameter.

    Pure functions [any thread].
*/
class SavedStateGuard
{
public:
    /** Elements of a saved state nest two deep (the tree and its parameters); this leaves room
        for later layouts while keeping the parser's recursion small. */
    static constexpr int kMaxDepth = 16;

    /** The element of the text, or null when it is refused or does not parse. length is the
        number of bytes of text (no terminating zero needed; the text ends at a zero byte). */
    static std::unique_ptr<juce::XmlElement> parseXml (const char* text, std::size_t length);

    /** True when the markup of the text reads strictly and nests no deeper than maxDepth. */
    static bool nestsWithin (const char* text, std::size_t length, int maxDepth) noexcept;

    /** True when bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
        above U+10FFFF). */
    static bool isWellFormedUtf8 (const char* text, std::size_t length) noexcept;

    /** True when a state text in JUCE's base64 form ("<byte count>.<characters>", as JUCE's
        LV2 client stores a state) claims no more bytes than its characters can hold. JUCE
        allocates the claimed count before decoding, so a count of -1 or 3e9 aborts the host
        (std::bad_alloc). A text without '.' is let through: JUCE then decodes nothing. */
    static bool isPlausibleBase64Block (const char* text, std::size_t size) noexcept;

    /** True when the text is a number whose value is finite as a float, with white space
        around it at most. */
    static bool isFiniteNumber (const juce::String& text) noexcept;

    /** Removes every direct child element that has a "value" attribute which is not a finite
        number, so its parameter keeps the value it has. */
    static void removeNonFiniteValues (juce::XmlElement& state);
};
