/*
 * Sets bounds in list order, so a component listed twice keeps the last.
 */
#include "LayoutPlaces.h"

void LayoutPlaces::apply (std::initializer_list<Place> places)
{
    for (const auto& [component, bounds] : places)
        if (component != nullptr)
            component->setBounds (bounds.as<juce::Rectangle<int>> ());
}
