#include "FallbackFont.h"

#if JUCE_LINUX
// FreeType first, then fontconfig, then its FreeType part: each needs the one before.
// clang-format off
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>
// clang-format on

#include <map>

namespace
{
/** Sets of missing characters whose font is remembered; names are few, this only bounds it. */
constexpr size_t kMaxRemembered = 256;

bool draws (juce::juce_wchar c)
{
    return c >= 0x20 && c != 0x7f;
}

/** The file of a font that fontconfig found. */
struct FoundFont
{
    juce::File file;
};

/** Font files larger than this are not read (the largest collections of CJK faces are a
    few tens of megabytes). */
constexpr juce::int64 kMaxFontFileBytes = 128 * 1024 * 1024;

/** The system's outline font with the most of the characters, in fontconfig's order of
    preference for a sans-serif face. It is opened from its file, as JUCE's own list of
    fonts leaves out font collections (.ttc), so only the first face of a file can be used.
    Colour (bitmap) emoji fonts are passed over: JUCE draws outlines only. */
std::optional<FoundFont> findFontWith (FcCharSet* wanted)
{
    auto* pattern = FcPatternCreate ();
    FcPatternAddString (pattern, FC_FAMILY, reinterpret_cast<const FcChar8*> ("sans-serif"));
    FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
    FcPatternAddBool (pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute (pattern);

    FcResult result = FcResultNoMatch;
    auto* fonts = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy (pattern);
    if (fonts == nullptr)
        return std::nullopt;

    const auto total = FcCharSetCount (wanted);
    std::optional<FoundFont> best;
    FcChar32 bestCount = 0;
    for (int i = 0; i < fonts->nfont && bestCount < total; ++i)
    {
        auto* font = fonts->fonts[i];
        FcBool outline = FcFalse, colour = FcFalse;
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        int index = -1;
        if (FcPatternGetBool (font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
            continue;
        if (FcPatternGetBool (font, FC_COLOR, 0, &colour) == FcResultMatch && colour)
            continue;
        if (FcPatternGetCharSet (font, FC_CHARSET, 0, &has) != FcResultMatch ||
            FcPatternGetString (font, FC_FILE, 0, &path) != FcResultMatch ||
            FcPatternGetInteger (font, FC_INDEX, 0, &index) != FcResultMatch || index != 0)
            continue;
        const auto count = FcCharSetIntersectCount (wanted, has);
        const juce::File file (juce::String::fromUTF8 (reinterpret_cast<const char*> (path)));
        if (count <= bestCount || !file.existsAsFile () || file.getSize () > kMaxFontFileBytes)
            continue;
        bestCount = count;
        best = FoundFont{file};
    }
    FcFontSetDestroy (fonts);
    return best;
}
} // namespace

struct FallbackFont::Coverage
{
    FcCharSet* mapped = nullptr;
    // Keyed by the missing characters: a row is drawn at every repaint, the search runs once.
    mutable std::map<juce::String, std::optional<FoundFont>> found;
    // Each font file is read once.
    mutable std::map<juce::String, juce::Typeface::Ptr> opened;

    juce::Typeface::Ptr open (const juce::File& file) const
    {
        auto known = opened.find (file.getFullPathName ());
        if (known != opened.end ())
            return known->second;
        juce::Typeface::Ptr typeface;
        juce::MemoryBlock data;
        if (file.loadFileAsData (data) && data.getSize () > 0)
            typeface = juce::Typeface::createSystemTypefaceFor (data.getData (), data.getSize ());
        opened.emplace (file.getFullPathName (), typeface);
        return typeface;
    }

    ~Coverage ()
    {
        if (mapped != nullptr)
            FcCharSetDestroy (mapped);
    }

    juce::String missingFrom (const juce::String& text) const
    {
        juce::String missing;
        for (auto p = text.getCharPointer (); !p.isEmpty (); ++p)
            if (draws (*p) && !FcCharSetHasChar (mapped, static_cast<FcChar32> (*p)) &&
                !missing.containsChar (*p))
                missing += juce::String::charToString (*p);
        return missing;
    }
};

FallbackFont::FallbackFont (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0,
                            &face) == 0)
    {
        if (auto* mapped = FcFreeTypeCharSet (face, nullptr))
        {
            coverage = std::make_unique<Coverage> ();
            coverage->mapped = mapped;
        }
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
}

FallbackFont::~FallbackFont () = default;

bool FallbackFont::covers (const juce::String& text) const
{
    return coverage == nullptr || coverage->missingFrom (text).isEmpty ();
}

std::optional<juce::Font> FallbackFont::systemFontFor (const juce::String& text, float height) const
{
    if (coverage == nullptr)
        return std::nullopt;
    const auto missing = coverage->missingFrom (text);
    if (missing.isEmpty ())
        return std::nullopt;

    auto cached = coverage->found.find (missing);
    if (cached == coverage->found.end ())
    {
        if (coverage->found.size () >= kMaxRemembered)
            coverage->found.clear ();
        auto* wanted = FcCharSetCreate ();
        for (auto p = missing.getCharPointer (); !p.isEmpty (); ++p)
            FcCharSetAddChar (wanted, static_cast<FcChar32> (*p));
        cached = coverage->found.emplace (missing, findFontWith (wanted)).first;
        FcCharSetDestroy (wanted);
    }
    if (!cached->second.has_value ())
        return std::nullopt;
    const auto typeface = coverage->open (cached->second->file);
    if (typeface == nullptr)
        return std::nullopt;
    return juce::Font (typeface).withHeight (height);
}

#else

// No fontconfig: the embedded face draws everything.
struct FallbackFont::Coverage
{
};

FallbackFont::FallbackFont (const void*, size_t) {}
FallbackFont::~FallbackFont () = default;

bool FallbackFont::covers (const juce::String&) const
{
    return true;
}

std::optional<juce::Font> FallbackFont::systemFontFor (const juce::String&, float) const
{
    return std::nullopt;
}

#endif
