#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The Receivers' usage ping and update notice.

    Once per process and at most once a day (per user, through a small cache file), a
    background thread posts which machine runs which version to the maker's web API and
    learns from the answer whether a newer version exists. Nothing in the audio path or the
    editors waits for it; every failure is silent.

    All state is static: one set per bundle and process. The ping thread is the only writer
    of updateURL and updateAvailable; it stores the address first and then sets the flag with
    release order, so a reader that loads the flag with acquire order and sees it set may
    read the address.
*/
class UsagePing
{
public:
    /** Which product pings: each Receiver edition passes its own name and version. */
    struct Edition
    {
        juce::String product;
        juce::String version;

        /** "QuorrinPlus", "P-3.1.0". */
        static const Edition& receiverII();
        /** "Quorrin", "3.1.0". */
        static const Edition& receiverI();
    };

    /** Where the ping goes and where its cache lives. The product takes them from the build
        settings and the user's application-data folder (fromBuild); tests put their own in
        place with resetForTesting. */
    struct Settings
    {
        juce::String apiURL;    // base address of the web API; empty: no request is ever sent
        juce::String siteURL;   // root of the maker's web site, "https://host"
        juce::String apiKey;    // empty: no key header
        juce::File cacheFolder; // folder of the cache file
        juce::String hostPath;  // full path of the host application

        static Settings fromBuild();
    };

    /** The cache file's three members. */
    struct CacheData
    {
        juce::String lastPingDate;  // local "%Y-%m-%d" of the last attempt
        juce::String latestVersion; // last answer
        juce::String updateURL;     // last answer
    };

    /** Starts the ping unless one was already started in this process (even one that did
        not send anything) or the host is Media Encoder. Returns at once.
        [any thread] normally the Receiver processor's constructor. */
    static void sendPingOnce (const Edition& edition);

    /** Raises the update notice when latest is newer than the pinging edition's version;
        the link becomes address when it lies on the maker's site under HTTPS, else the
        site's "/software" page. [ping thread] */
    static void publishIfNewer (const juce::String& latest, const juce::String& address);

    /** Replaces the cache file in one step; failures are ignored. [ping thread] */
    static void writeCache (const CacheData& data);

    /** "usage_ping_" + product + ".json" in the cache folder. [ping thread] */
    static juce::File getCacheFile();

    /** The maker site's "/software" page, the link's fallback. [any thread] */
    static juce::String getSoftwarePageURL();

    /** True when latest is newer than own: both are compared from their first decimal digit
        on, part by part at ".", each part by its leading digits, missing parts as 0.
        [any thread] */
    static bool isNewerVersion (const juce::String& latest, const juce::String& own);

    /** localTime in ISO 8601 with milliseconds and the UTC offset ("Z" for none), as the
        request's "date" member. [any thread] */
    static juce::String formatRequestDate (juce::Time localTime, int utcOffsetSeconds);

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
    static void runWorker();
};
