#pragma once

#include "LayoutRect.h"

/** Where the Receiver II editor puts its controls in its fixed window. The editor places its
    components here, the background is drawn with the recesses and captions that go with
    them, and the tests and the host scripts find the controls here. */
namespace Receiver2EditorLayout
{
inline constexpr int width = 800;
inline constexpr int height = 600;

// Input column.
inline constexpr LayoutRect syncButton{67, 130, 46, 30};
inline constexpr LayoutRect bypassButton{67, 183, 46, 30};
inline constexpr LayoutRect receiverKnob{63, 248, 52, 72};
inline constexpr LayoutRect sidechainMeter{69, 329, 36, 200};
/** Over the sidechain meter, with its value box under the meter. */
inline constexpr LayoutRect thresholdSlider{69, 329, 36, 216};
/** Where the look shows the threshold's value box: centred under the strip, wider than it. */
inline constexpr LayoutRect thresholdValueBox{61, 529, 52, 16};

// Envelope.
inline constexpr LayoutRect attackKnob{249, 154, 52, 72};
inline constexpr LayoutRect releaseKnob{249, 259, 52, 72};

// The bar, the meter and the amount.
inline constexpr LayoutRect presetBox{379, 115, 202, 24};
inline constexpr LayoutRect lookaheadBox{644, 140, 64, 18};
inline constexpr LayoutRect manualLink{718, 131, 80, 20};
inline constexpr LayoutRect vuMeter{379, 183, 201, 135};
inline constexpr LayoutRect meterSwitch{465, 329, 29, 16};
inline constexpr LayoutRect amountKnob{622, 187, 107, 126};

// Carve band.
inline constexpr LayoutRect carveButton{456, 387, 46, 30};
inline constexpr LayoutRect carveFreqKnob{248, 482, 52, 72};
inline constexpr LayoutRect carveDepthKnob{453, 482, 52, 72};
inline constexpr LayoutRect carveWidthKnob{646, 482, 52, 72};

// The bottom right corner: the version, and the update link over it when shown.
inline constexpr LayoutRect versionLabel{720, 580, 72, 15};
inline constexpr LayoutRect updateLink{672, 565, 120, 15};

/** Value boxes under the knobs (at the bottom of the knob's rectangle, centred, no wider
    than it) and under the threshold strip. */
inline constexpr int valueBoxHeight = 18;
inline constexpr int amountValueBoxWidth = 65;
inline constexpr int envelopeValueBoxWidth = 56;
inline constexpr int stepValueBoxWidth = 52; // the receiver and carve knobs
inline constexpr int thresholdValueBoxHeight = thresholdValueBox.h;
} // namespace Receiver2EditorLayout
