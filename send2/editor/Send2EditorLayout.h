#pragma once

#include "LayoutRect.h"

/** Where the Send II editor puts its controls in its fixed window. The editor places its
    components here, the background is drawn with the recesses and captions that go with
    them, and the tests and the host scripts find the controls here. */
namespace Send2EditorLayout
{
inline constexpr int width = 800;
inline constexpr int height = 600;

// Compressor, with the preset bar beside its tab.
inline constexpr LayoutRect compButton{69, 119, 46, 30};
inline constexpr LayoutRect presetBox{217, 112, 202, 24};
inline constexpr LayoutRect manualLabel{533, 116, 80, 20};
inline constexpr LayoutRect thresholdKnob{38, 164, 107, 126};
inline constexpr LayoutRect compLimitSwitch{159, 281, 29, 16};
inline constexpr LayoutRect gainReductionMeter{216, 157, 201, 135};
inline constexpr LayoutRect makeupKnob{472, 164, 107, 126};

// Equaliser.
inline constexpr LayoutRect eqButton{332, 332, 46, 30};
inline constexpr LayoutRect directionSwitch{431, 337, 29, 16};
inline constexpr LayoutRect lowShelfGainKnob{62, 370, 52, 72};
inline constexpr LayoutRect lowShelfFreqKnob{62, 474, 52, 72};
inline constexpr LayoutRect peakGainKnob{228, 370, 52, 72};
inline constexpr LayoutRect peakFreqKnob{228, 474, 52, 72};
inline constexpr LayoutRect peakQKnob{332, 474, 52, 72};
inline constexpr LayoutRect highShelfGainKnob{502, 370, 52, 72};
inline constexpr LayoutRect highShelfFreqKnob{502, 474, 52, 72};

// Sending column.
inline constexpr LayoutRect preProcessButton{690, 133, 46, 30};
inline constexpr LayoutRect sendBypassButton{690, 183, 46, 30};
inline constexpr LayoutRect busKnob{683, 250, 52, 72};
inline constexpr LayoutRect inputMeter{692, 333, 36, 200};
/** Over the input meter, with its value box under the meter. */
inline constexpr LayoutRect gateSlider{684, 333, 52, 216};
inline constexpr LayoutRect gateValueBox{684, 533, 52, 16};

inline constexpr LayoutRect versionLabel{720, 580, 72, 15};

/** Value boxes at the bottom of the knobs' rectangles, centred, no wider than the knob. */
inline constexpr int valueBoxHeight = 18;
inline constexpr int bigKnobValueBoxWidth = 65;
inline constexpr int eqValueBoxWidth = 56;
inline constexpr int busValueBoxWidth = 52;
} // namespace Send2EditorLayout
