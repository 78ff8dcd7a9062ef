#pragma once

#include <juce_graphics/juce_graphics.h>

/** Colours of the editor artwork. The three panel shades are the editors' own
    (text boxes, combo boxes and meter backgrounds use them), so drawn panels and
    live components sit on the same greys. */
namespace artwork::palette
{
const juce::Colour windowBase{0xff141414};
const juce::Colour panelDark{0xff1a1a1a};
const juce::Colour panel{0xff242424};
const juce::Colour panelLight{0xff353335};
const juce::Colour panelEdge{0xff3e3c3f};
const juce::Colour well{0xff101010};

const juce::Colour text{0xffe9e6e1};
const juce::Colour textDim{0xff9a969c};
const juce::Colour textFaint{0xff6b686d};

/** Knob value arcs, lit switches and pads. */
const juce::Colour accent{0xff45d0c0};
/** Joined settings sync and healthy levels. */
const juce::Colour green{0xff7ee0a1};
/** Waiting states and moderate reduction. */
const juce::Colour amber{0xffffb52e};
/** Heavy reduction and clipping levels. */
const juce::Colour red{0xffff5b4a};
} // namespace artwork::palette
