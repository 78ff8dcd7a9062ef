#pragma once

/** The IDs of the parameters both Receiver editions have, and the version hint every
    Receiver parameter carries. Presets, the saved state, settings sync and the editors all
    refer to parameters through these names, so they never change. An edition's own
    parameters keep their IDs with that edition. */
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

inline constexpr int kVersionHint = 1;
} // namespace ReceiverParameterIDs
