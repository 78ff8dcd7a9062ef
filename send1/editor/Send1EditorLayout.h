#pragma once

#include "LayoutRect.h"

/** Where the first-edition Send's editor puts its controls in its fixed window. The editor
    places its components here, the background is drawn with the recesses and captions that
    go with them, and the tests and the host scripts find the controls here. */
namespace Send1EditorLayout
{
inline constexpr int width = 333;
inline constexpr int height = 600;

inline constexpr LayoutRect sendSelector{42, 138, 249, 60};
inline constexpr LayoutRect inputMeter{145, 256, 40, 224};
/** Over the input meter, its track exactly on it, with its value box under the meter. */
inline constexpr LayoutRect gateSlider{125, 256, 80, 240};
inline constexpr LayoutRect gateValueBox{130, 480, 70, 16};
inline constexpr LayoutRect gateLabel{125, 500, 80, 20};
inline constexpr LayoutRect versionLabel{253, 580, 70, 15};
} // namespace Send1EditorLayout
