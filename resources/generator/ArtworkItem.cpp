/*
 * Joins style, frames and size into a key, leaving out bundle, base and file name.
 */
#include "ArtworkItem.h"

juce::String ArtworkItem::pictureKey () const
{
    return style + " " + juce::String (frame) + "/" + juce::String (lastFrame) + " " + juce::String (width) +
           "x" + juce::String (height);
}
