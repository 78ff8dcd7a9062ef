#pragma once

#include "LayoutRect.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/** Puts an editor's components at their rectangles of its layout table. [message thread] */
class LayoutPlaces
{
public:
    struct Place
    {
        juce::Component* component; // null: not made in this build (no artwork), passed over
        LayoutRect bounds;
    };

    static void apply (std::initializer_list<Place> places);
};
