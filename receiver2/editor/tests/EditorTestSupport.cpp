/*
 * Records artwork lookups in one shared static list while forwarding them to the real artwork,
 * builds the editor on that, and renders components off screen. Each new fixture empties the list,
 * so two fixtures alive together would mix their records.
 */
#include "EditorTestSupport.h"

#include "Receiver2Artwork.h"

namespace
{
const char* recordingLookup (const char* name, int& size)
{
    // Recorded before forwarding, so names that are not found are listed too.
    editor_test::RecordedArtwork::lookups ().emplace_back (name);
    size = 0;
    if (const auto lookup = receiver2Artwork ().getLookup ())
        return lookup (name, size);
    return nullptr;
}
} // namespace

EmbeddedResources editor_test::RecordedArtwork::resources ()
{
    return EmbeddedResources (recordingLookup);
}

std::vector<std::string>& editor_test::RecordedArtwork::lookups ()
{
    static std::vector<std::string> names;
    return names;
}

int editor_test::RecordedArtwork::count (const std::string& prefix)
{
    // A match must start at position 0: "knob" counts "knob1" but not "bigknob", and repeated
    // lookups count each time.
    int n = 0;
    for (const auto& name : lookups ())
        n += name.rfind (prefix, 0) == 0 ? 1 : 0;
    return n;
}

bool editor_test::RecordedArtwork::asked (const std::string& name)
{
    for (const auto& n : lookups ())
        if (n == name)
            return true;
    return false;
}

editor_test::EditorFixture::EditorFixture ()
{
    // Cleared before the editor is built, so lookups made during its construction are kept.
    RecordedArtwork::lookups ().clear ();
    editor = std::make_unique<QuorrinReceiverProcessorEditor> (processor (), RecordedArtwork::resources ());
}

editor_test::EditorFixture::~EditorFixture ()
{
    // The editor holds a reference to the processor, so it goes first.
    editor.reset ();
}

juce::Image editor_test::render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth (), component.getHeight (), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

juce::File editor_test::presetFolder ()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("QuorrinReceive/Presets");
}
