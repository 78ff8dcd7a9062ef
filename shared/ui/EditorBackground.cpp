/*
 * Paints an editor's background from an embedded picture, which is decoded on demand and kept
 * until reset.
 */
#include "EditorBackground.h"

#include <exception>

EditorBackground::EditorBackground (EmbeddedResources r, juce::String resourceName)
    : resources (r)
    , name (std::move (resourceName))
{
}

void EditorBackground::paint (juce::Graphics& g, juce::Component& editor)
{
    try
    {
        if (image == nullptr)
        {
            int size = 0;
            // A missing resource leaves image null, so the next paint looks again; undecodable
            // data stores an invalid image, which stops retries and leads to the plain fill.
            if (resources.find (name, size) != nullptr)
                image = std::make_unique<juce::Image> (resources.loadImage (name));
        }
        if (image != nullptr && image->isValid ())
        {
            g.drawImage (*image, editor.getLocalBounds ().toFloat (), juce::RectanglePlacement::stretchToFit);
            return;
        }
        g.fillAll (editor.getLookAndFeel ().findColour (juce::ResizableWindow::backgroundColourId));
    }
    catch (const std::exception&)
    {
        // Nothing may reach the host from a paint call; what failed is left undrawn.
    }
}
