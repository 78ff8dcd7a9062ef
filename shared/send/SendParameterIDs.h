#pragma once

/** The IDs of the two parameters both Send editions have, and the version hint every Send
    parameter carries. Presets, the saved state and the editors refer to parameters through
    these names, so they never change. Send II keeps its own parameters' IDs with it. */
namespace SendParameterIDs
{
inline constexpr const char* bus = "bus";
inline constexpr const char* gate = "gate";

inline constexpr int kVersionHint = 1;
} // namespace SendParameterIDs
