#include "UsagePing.h"

#include "MachineIdentifier.h"
#include "PingAnswerGuard.h"
#include "PingCache.h"
#include "PingExchange.h"
#include "PingHttpRules.h"
#include "PingRequest.h"
#include "PingThreads.h"
#include "VersionOrder.h"
#include "WallClock.h"

#include <memory>

std::atomic<bool> UsagePing::pingSent{false};
std::atomic<bool> UsagePing::updateAvailable{false};
juce::String UsagePing::updateURL;

namespace
{
// State of the ping that this process started. Written by the winning sendPingOnce before its
// thread starts (or by test code while none runs), read by that thread. Never destroyed, so
// a ping thread that outlives static destruction at exit still finds it.
struct ActivePing
{
    UsagePing::Edition edition;
    UsagePing::Settings settings;
};

ActivePing& activePing ()
{
    static auto* state = new ActivePing ();
    return *state;
}

std::unique_ptr<UsagePing::Settings>& testSettings ()
{
    static auto* settings = new std::unique_ptr<UsagePing::Settings> ();
    return *settings;
}

UsagePing::Settings configuredSettings ()
{
    if (auto& s = testSettings ())
        return *s;

    return UsagePing::Settings::fromBuild ();
}
} // namespace

void UsagePing::sendPingOnce (const Edition& edition)
{
    // Only the first Receiver of a process may ping, even when it then sends nothing.
    if (pingSent.exchange (true))
        return;

    auto settings = configuredSettings ();

    if (settings.isHostWithoutPing ())
        return;

    activePing ().edition = edition;
    activePing ().settings = std::move (settings);

    // No thread: no ping, and construction goes on.
    PingThreads::start (&UsagePing::runWorker);
}

void UsagePing::runWorker ()
{
    try
    {
        const auto& active = activePing ();
        const auto cacheFile = PingCache::fileFor (active.settings.cacheFolder, active.edition.product);
        auto cache = PingCache::read (cacheFile);
        const auto today = juce::Time (WallClock::nowMs ()).formatted ("%Y-%m-%d");

        if (PingCache::attemptedOn (cache, today))
        {
            publishIfNewer (cache.latestVersion, cache.updateURL);
            return;
        }

        // Dated before anything is sent: whatever happens next, the next attempt is tomorrow.
        cache.lastPingDate = today;
        PingCache::write (cacheFile, cache);

        const auto machineId = MachineIdentifier::ofThisMachine ();

        if (machineId.isNotEmpty () && active.settings.apiURL.isNotEmpty ())
        {
            const auto body = PingRequest::body (machineId, juce::SystemStats::getComputerName (),
                                                 juce::Time (WallClock::nowMs ()), active.edition);

            const auto answer = PingExchange::post (active.settings.apiURL, active.settings.apiKey, body);

            if (answer && PingCache::takeAnswer (cache, PingAnswerGuard::parseObject (*answer)))
                PingCache::write (cacheFile, cache);
        }

        // Also after a failure: a newer version learned on an earlier day is still announced.
        publishIfNewer (cache.latestVersion, cache.updateURL);
    }
    catch (...)
    {
        // Silent: the ping never disturbs the host.
    }
}

void UsagePing::publishIfNewer (const juce::String& latest, const juce::String& address)
{
    const auto& active = activePing ();

    if (latest.isEmpty () || !VersionOrder::isNewer (latest, active.edition.version))
        return;

    updateURL = PingHttpRules::updateLink (address, active.settings.siteURL);
    updateAvailable.store (true, std::memory_order_release);
}

juce::String UsagePing::getSoftwarePageURL ()
{
    return PingHttpRules::softwarePage (configuredSettings ().siteURL);
}

void UsagePing::resetForTesting (const Settings& settings)
{
    testSettings () = std::make_unique<Settings> (settings);
    activePing () = ActivePing ();
    pingSent.store (false);
    updateAvailable.store (false);
    updateURL = {};
}

bool UsagePing::waitForWorkerForTesting (int timeoutMs)
{
    return PingThreads::waitForAll (timeoutMs);
}
