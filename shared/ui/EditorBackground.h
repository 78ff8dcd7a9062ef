#pragma once

#include "EmbeddedResources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An editor's background picture: decoded at the first paint that finds it (a picture that
    does not decode is not tried again), drawn stretched over the whole editor; without it
    the editor is filled with the window colour of the look it inherits.
    [message thread] only.
*/
class EditorBackground
{
public:
    EditorBackground (EmbeddedResources resources, juce::String resourceName);

    /** Paints the editor's background; exceptions while loading or drawing are swallowed. */
    void paint (juce::Graphics&, juce::Component& editor);

    /** Drops the decoded picture. */
    void reset () { image.reset (); }

private:
    EmbeddedResources resources;
    juce::String name;
    std::unique_ptr<juce::Image> image;
};
