/*
 * Stands in for the embedded artwork with a lookup function that answers from one 4 by 4 orange
 * PNG. The function carries no state, so the recorded and the missing names sit in static lists
 * shared by the whole test program; reset empties both between tests.
 */
#include "FakeArtwork.h"

#include <algorithm>

namespace
{
const juce::MemoryBlock& smallPng ()
{
    static const juce::MemoryBlock png = []
    {
        juce::Image image (juce::Image::ARGB, 4, 4, true);
        image.clear (image.getBounds (), juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat ().writeImageToStream (image, out);
        return out.getMemoryBlock ();
    }();
    return png;
}

const char* lookup (const char* name, int& size)
{
    // A name that is not found returns null with a size of 0.
    size = 0;
    // Recorded before the checks, so failed lookups count too.
    ui_test::FakeArtwork::lookups ().emplace_back (name);
    const std::string n (name);
    const auto& missing = ui_test::FakeArtwork::missing ();
    if (std::find (missing.begin (), missing.end (), n) != missing.end ())
        return nullptr;
    if (n.rfind ("vu_", 0) == 0 || n.rfind ("GATE_", 0) == 0)
    {
        size = static_cast<int> (smallPng ().getSize ());
        return static_cast<const char*> (smallPng ().getData ());
    }
    return nullptr;
}
} // namespace

EmbeddedResources ui_test::FakeArtwork::resources ()
{
    smallPng ();
    return EmbeddedResources (lookup);
}

std::vector<std::string>& ui_test::FakeArtwork::lookups ()
{
    static std::vector<std::string> names;
    return names;
}

std::vector<std::string>& ui_test::FakeArtwork::missing ()
{
    static std::vector<std::string> names;
    return names;
}

void ui_test::FakeArtwork::reset ()
{
    lookups ().clear ();
    missing ().clear ();
}
