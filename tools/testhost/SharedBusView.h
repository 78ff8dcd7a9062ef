#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** What a host can see of the plug-ins' machine-wide shared objects: a read-only look at
    the presence table of the bus object and at the two instance-number counters.

    It maps the objects read-only and never creates, writes or unlinks one, so looking
    cannot change what the plug-ins do. [any thread]
*/
class SharedBusView
{
public:
    struct Presence
    {
        int index = -1;
        std::uint64_t instanceId = 0;
        int kind = 0; // 1 Receiver, 2 Send
        int lookaheadMs = 0;
        std::int64_t runStartMs = 0, lastBlockMs = 0, heartbeatMs = 0;
    };

    /** The held entries of the presence table; empty when the bus object does not exist. */
    static std::vector<Presence> presence ();

    /** The counter of an instance-number object ("tvelmar3_RecAssignment" or
        "tvelmar3_BusAssignment"), or nothing when the object does not exist yet. */
    static std::optional<int> counter (const juce::String& objectName);

    /** Whether the runs of two entries overlapped within 500 ms, the rule by which Sends
        and Receivers count each other. */
    static bool runsOverlap (const Presence& a, const Presence& b) noexcept;

    /** The Receiver's in-sync verdict as the presence table shows it: every Send whose run
        overlapped the Receiver's has at least the Receiver's lookahead, and one did.
        Nothing when no Send counts (the Receiver then repeats its last verdict). */
    static std::optional<bool> sendsInSyncWith (const Presence& receiver, const std::vector<Presence>& table);
};
