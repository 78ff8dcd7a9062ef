#pragma once

#include "LayoutRect.h"

/** Where the first-edition Receiver's editor puts its controls in its fixed window. The
    editor places its components here, the background is drawn with the recesses and
    captions that go with them, and the tests and the host scripts find the controls here. */
namespace Receiver1EditorLayout
{
inline constexpr int width = 1000;
inline constexpr int height = 600;

// Left third: the receiver selector, the threshold and the envelope, each with its caption
// under it.
inline constexpr LayoutRect receiverSelector{36, 120, 250, 60};
inline constexpr LayoutRect thresholdSlider{40, 208, 80, 295};
inline constexpr LayoutRect thresholdCaption{40, 509, 80, 15};
inline constexpr LayoutRect attackKnob{160, 208, 127, 127};
inline constexpr LayoutRect attackCaption{160, 341, 127, 15};
inline constexpr LayoutRect releaseKnob{160, 376, 127, 127};
inline constexpr LayoutRect releaseCaption{160, 509, 127, 15};

// Middle: presets and the amount.
inline constexpr LayoutRect presetBox{400, 145, 150, 23};
inline constexpr LayoutRect saveButton{559, 145, 50, 23};
inline constexpr LayoutRect amountKnob{373, 223, 254, 254};
inline constexpr LayoutRect amountCaption{373, 483, 254, 15};

// Right third: settings sync, lookahead, the meter, bypass and the links.
inline constexpr LayoutRect manualLink{918, 126, 80, 20};
inline constexpr LayoutRect syncButton{808, 135, 50, 46};
inline constexpr LayoutRect syncCaption{789, 126, 90, 15};
inline constexpr LayoutRect lookaheadBox{800, 200, 64, 18};
inline constexpr LayoutRect lookaheadCaption{780, 183, 104, 15};
inline constexpr LayoutRect vuMeter{708, 239, 250, 162};
inline constexpr LayoutRect bypassButton{808, 464, 50, 46};
inline constexpr LayoutRect versionLabel{920, 580, 80, 15};
inline constexpr LayoutRect updateLink{880, 565, 120, 15};

/** Value boxes at the bottom of the knobs' and the threshold's rectangles, centred. */
inline constexpr int valueBoxWidth = 70;
inline constexpr int valueBoxHeight = 16;
} // namespace Receiver1EditorLayout
