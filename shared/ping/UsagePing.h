#pragma once

#include "PingEdition.h"
#include "PingSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>

/** The Receivers' usage ping and update notice.

    Once per process and at most once a day (per user, through a small cache file), a
    background thread posts which machine runs which version to the maker's web API and
    learns from the answer whether a newer version exists. Nothing in the audio path or the
    editors waits for it; every failure is silent.

    This class holds the per-process state and runs the steps; the rules live in PingCache,
    PingRequest, PingExchange, PingHttpRules, PingAnswerGuard and VersionOrder, the threads
    in PingThreads. Each Receiver edition hands in its own PingEdition.

    All state is static: one set per bundle and process. The ping thread is the only writer
    of updateURL and updateAvailable; it stores the address first and then sets the flag with
    release order, so a reader that loads the flag with acquire order and sees it set may
    read the address.
*/
class UsagePing
{
public:
    using Edition = PingEdition;
    using Settings = PingSettings;

    /** Starts the ping unless one was already started in this process (even one that did
        not send anything) or the host is one that never pings. Returns at once.
        [any thread] normally the Receiver processor's constructor. */
    static void sendPingOnce (const Edition& edition);

    /** The maker site's "/software" page, the link's fallback. [any thread] */
    static juce::String getSoftwarePageURL ();

    static std::atomic<bool> pingSent;        // set by the first sendPingOnce
    static std::atomic<bool> updateAvailable; // set once (release) after updateURL; read with acquire
    static juce::String updateURL;            // read only after updateAvailable was seen set

    /** Clears the per-process state and makes the next pings use these settings.
        [test code] while no ping thread runs. */
    static void resetForTesting (const Settings& settings);

    /** Waits until every ping thread started so far has done its work.
        Returns false on time-out. [test code] */
    static bool waitForWorkerForTesting (int timeoutMs);

private:
    static void runWorker ();

    /** Raises the update notice when latest is newer than the pinging edition's version.
        [ping thread] */
    static void publishIfNewer (const juce::String& latest, const juce::String& address);
};
