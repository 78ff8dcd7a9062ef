#pragma once

/** The parameter IDs of the Receivers. Presets, the saved state, settings sync and the
    editors all refer to parameters through these names, so they never change. */
namespace ReceiverParameterIDs
{
inline constexpr const char* receiver = "receiver";
inline constexpr const char* syncEnabled = "sync_enabled";
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* amount = "amount";
inline constexpr const char* threshold = "threshold";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* lookahead = "lookahead";
inline constexpr const char* eqCarve = "eq_carve";
inline constexpr const char* meterSource = "meter_source";
inline constexpr const char* carveFreq = "carve_freq";
inline constexpr const char* carveDepth = "carve_depth";
inline constexpr const char* carveWidth = "carve_width";

inline constexpr int kVersionHint = 1;
} // namespace ReceiverParameterIDs
