/*
 * Turns the image list into items, line by line, and stops at the first malformed one. Items are
 * appended, so those read before a failure stay in the caller's vector.
 */
#include "ArtworkManifest.h"

bool ArtworkManifest::read (const juce::File& file, std::vector<ArtworkItem>& items, juce::String& error)
{
    juce::StringArray lines;
    file.readLines (lines);
    int lineNumber = 0;
    for (const auto& line : lines)
    {
        // Counted before the blank-line test, so error messages give the line's real position in
        // the file.
        ++lineNumber;
        if (line.trim ().isEmpty ())
            continue;

        // Splits at every single space without quoting: a doubled space adds an empty field and
        // fails the count.
        const auto fields = juce::StringArray::fromTokens (line.trim (), " ", "");
        if (fields.size () != 8)
        {
            error = file.getFileName () + ":" + juce::String (lineNumber) + ": expected 8 fields: " + line;
            return false;
        }

        ArtworkItem item;
        item.bundle = fields[0];
        item.base = fields[1];
        item.fileName = fields[2];
        item.style = fields[3];
        // Text without a leading number reads as 0, which the check below rejects for width and
        // height.
        item.frame = fields[4].getIntValue ();
        item.lastFrame = fields[5].getIntValue ();
        item.width = fields[6].getIntValue ();
        item.height = fields[7].getIntValue ();
        if (item.width <= 0 || item.height <= 0 || item.frame < 0 || item.frame > item.lastFrame)
        {
            error = file.getFileName () + ":" + juce::String (lineNumber) + ": bad size or frame: " + line;
            return false;
        }
        items.push_back (item);
    }
    return true;
}
