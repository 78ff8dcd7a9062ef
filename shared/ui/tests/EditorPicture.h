#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace ui_test
{
/** The share (0 to 1) of the area's pixels in which the picture differs from the
    background: how much of a control's rectangle the control drew over. */
inline double changedShare (const juce::Image& picture, const juce::Image& background,
                            juce::Rectangle<int> area)
{
    if (area.isEmpty ())
        return 0.0;
    int changed = 0;
    for (int y = area.getY (); y < area.getBottom (); ++y)
        for (int x = area.getX (); x < area.getRight (); ++x)
            changed += picture.getPixelAt (x, y) != background.getPixelAt (x, y) ? 1 : 0;
    return static_cast<double> (changed) / static_cast<double> (area.getWidth () * area.getHeight ());
}

/** Writes the picture as a PNG file, replacing what was there. */
inline bool writePng (const juce::Image& picture, const juce::File& file)
{
    file.getParentDirectory ().createDirectory ();
    file.deleteFile ();
    juce::FileOutputStream out (file);
    return out.openedOk () && juce::PNGImageFormat ().writeImageToStream (picture, out);
}

/** Writes an editor's picture for a person to look at: into the build tree, and also to the
    path in QUORRIN_PICTURE_OUT when that is set (how the README's pictures are made). */
inline bool writeEditorPicture (const juce::Image& picture, const juce::File& buildTreeFile)
{
    bool written = writePng (picture, buildTreeFile);
    if (const char* extra = std::getenv ("QUORRIN_PICTURE_OUT"))
        written = writePng (picture, juce::File (juce::String::fromUTF8 (extra))) && written;
    return written;
}
} // namespace ui_test
