#include "UsagePing.h"

#include "WallClock.h"

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

// Build settings (see README); empty when the build did not define them.
#ifndef QUORRIN_PING_API_URL
#define QUORRIN_PING_API_URL ""
#endif
#ifndef QUORRIN_SITE_URL
#define QUORRIN_SITE_URL ""
#endif
#ifndef QUORRIN_PING_API_KEY
#define QUORRIN_PING_API_KEY ""
#endif

std::atomic<bool> UsagePing::pingSent { false };
std::atomic<bool> UsagePing::updateAvailable { false };
juce::String UsagePing::updateURL;

namespace
{
constexpr int kConnectionTimeoutMs = 10000;
constexpr int kMaxRedirects = 5;

// The answer and the cache are a few hundred bytes; anything far larger is not ours.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
constexpr juce::int64 kMaxCacheBytes = 64 * 1024;

// JUCE's JSON parser recurses once per nesting level: deep input would exhaust the stack.
constexpr int kMaxJsonDepth = 32;

// The update link ends up in a command line on some platforms: only plain URL characters.
constexpr const char* kLinkCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:?#=%+,@";

// State of the ping that this process started. Written by the winning sendPingOnce before its
// thread starts (or by test code while none runs), read by that thread. Never destroyed, so
// a ping thread that outlives static destruction at exit still finds it.
struct ActivePing
{
    UsagePing::Edition edition;
    UsagePing::Settings settings;
};

ActivePing& activePing()
{
    static auto* state = new ActivePing();
    return *state;
}

std::unique_ptr<UsagePing::Settings>& testSettings()
{
    static auto* settings = new std::unique_ptr<UsagePing::Settings>();
    return *settings;
}

UsagePing::Settings configuredSettings()
{
    if (auto& s = testSettings())
        return *s;

    return UsagePing::Settings::fromBuild();
}

// Tells tests when every started ping thread has done its work.
struct WorkerCount
{
    std::mutex mutex;
    std::condition_variable done;
    int started = 0;
    int finished = 0;
};

WorkerCount& workerCount()
{
    static auto* count = new WorkerCount();
    return *count;
}

struct FinishedNotice
{
    ~FinishedNotice()
    {
        auto& c = workerCount();
        {
            const std::lock_guard<std::mutex> lock (c.mutex);
            ++c.finished;
        }
        c.done.notify_all();
    }
};

bool nestsTooDeeply (const juce::String& text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxJsonDepth)
                return true;
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    return false;
}

// The parsed object, or a void var when text is not a JSON object.
juce::var parseObject (const juce::String& text)
{
    if (nestsTooDeeply (text))
        return {};

    auto parsed = juce::JSON::parse (text);
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

juce::String stringMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    return value.isString() ? value.toString().trim() : juce::String();
}

// A version may come as a JSON number (4, 4.1): it counts as its text.
juce::String versionMember (const juce::var& object, const char* name)
{
    const auto& value = object[name];
    const bool finiteNumber = value.isInt() || value.isInt64() || (value.isDouble() && std::isfinite ((double) value));
    return finiteNumber ? value.toString() : stringMember (object, name);
}

UsagePing::CacheData readCache (const juce::File& file)
{
    UsagePing::CacheData data;

    if (! file.existsAsFile() || file.getSize() > kMaxCacheBytes)
        return data;

    const auto object = parseObject (file.loadFileAsString());

    if (object.isVoid())
        return data;

    data.lastPingDate = stringMember (object, "last_ping_date");
    data.latestVersion = versionMember (object, "latest_version");
    data.updateURL = stringMember (object, "update_url");
    return data;
}

// As JUCE 8's file-system machine identifier (the home folder's file id), else the first
// network hardware address, else none.
juce::String machineIdentifier()
{
    if (const auto id = juce::File ("~").getFileIdentifier())
        return juce::String::toHexString ((juce::int64) id);

    for (const auto& address : juce::MACAddress::getAllAddresses())
        if (! address.isNull())
            return address.toString();

    return {};
}

juce::String requestBody (const juce::String& machineId, const UsagePing::Edition& edition)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("machine_id", machineId);
    object->setProperty ("machine_name", juce::SystemStats::getComputerName());
    const juce::Time now (WallClock::nowMs());
    object->setProperty ("date", UsagePing::formatRequestDate (now, now.getUTCOffsetSeconds()));
    object->setProperty ("app_version", edition.version);
    object->setProperty ("product", edition.product);
    return juce::JSON::toString (juce::var (object));
}

juce::String originOf (const juce::URL& url)
{
    return url.getScheme().toLowerCase() + "://" + url.getDomain().toLowerCase() + ":"
           + juce::String (url.getPort());
}

bool isRedirect (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The address a redirect names, or an empty URL when it cannot be followed: relative forms
// other than "/path" and "//host/path" are not used by web APIs, and HTTPS never falls back
// to plain HTTP.
juce::URL redirectTarget (const juce::URL& current, const juce::String& location)
{
    const auto target = location.trim();
    juce::String address;

    if (target.startsWithIgnoreCase ("https://") || target.startsWithIgnoreCase ("http://"))
        address = target;
    else if (target.startsWith ("//"))
        address = current.getScheme() + ":" + target;
    else if (target.startsWith ("/"))
        address = current.getScheme() + "://" + current.getDomain()
                  + (current.getPort() > 0 ? ":" + juce::String (current.getPort()) : juce::String())
                  + target;
    else
        return {};

    const juce::URL next (address);

    if (current.getScheme().equalsIgnoreCase ("https") && ! next.getScheme().equalsIgnoreCase ("https"))
        return {};

    return next;
}

// Posts the body; the answer's text, or nothing when the request failed. Redirects are
// followed here rather than by the network layer, which cannot send a posted body again;
// the key only goes to the API's own origin.
std::unique_ptr<juce::String> postPing (const UsagePing::Settings& settings, const juce::String& body)
{
    const juce::MemoryBlock bodyData (body.toRawUTF8(), body.getNumBytesAsUTF8());
    auto url = juce::URL (settings.apiURL.trimCharactersAtEnd ("/") + "/ping");
    const auto apiOrigin = originOf (url);
    bool post = true;

    for (int redirects = 0;; ++redirects)
    {
        juce::String headers ("Content-Type: application/json");

        if (settings.apiKey.isNotEmpty() && originOf (url) == apiOrigin)
            headers << "\r\nX-API-KEY: " << settings.apiKey;

        juce::WebInputStream stream (post ? url.withPOSTData (bodyData) : url, post);
        stream.withExtraHeaders (headers)
            .withConnectionTimeout (kConnectionTimeoutMs)
            .withNumRedirectsToFollow (0);

        if (! stream.connect (nullptr) || stream.isError())
            return {};

        const auto status = stream.getStatusCode();

        if (isRedirect (status))
        {
            if (redirects == kMaxRedirects)
                return {};

            url = redirectTarget (url, stream.getResponseHeaders()["Location"]);

            if (url.isEmpty())
                return {};

            // As browsers do: only 307 and 308 repeat the POST.
            post = post && (status == 307 || status == 308);
            continue;
        }

        // 404 counts as an answer; 401 and every other status outside 2xx as a failure.
        if (status != 404 && (status < 200 || status > 299))
            return {};

        juce::MemoryOutputStream answer;
        char buffer[4096];

        while (! stream.isExhausted())
        {
            const auto n = stream.read (buffer, (int) sizeof (buffer));

            if (n <= 0)
                break;

            answer.write (buffer, (size_t) n);

            if (answer.getDataSize() > kMaxAnswerBytes)
                return {};
        }

        return std::make_unique<juce::String> (answer.toUTF8());
    }
}

// A version's parts from its first decimal digit on, each as its leading digits without
// leading zeros (so any length compares exactly, with no overflow).
juce::StringArray versionParts (const juce::String& version)
{
    juce::StringArray parts;
    const auto firstDigit = version.indexOfAnyOf ("0123456789");

    if (firstDigit < 0)
        return parts;

    auto text = version.substring (firstDigit).trim();

    for (;;)
    {
        const auto dot = text.indexOfChar ('.');
        const auto part = dot < 0 ? text : text.substring (0, dot);
        parts.add (part.initialSectionContainingOnly ("0123456789").trimCharactersAtStart ("0"));

        if (dot < 0)
            break;

        text = text.substring (dot + 1);
    }

    return parts;
}

int compareParts (const juce::String& a, const juce::String& b)
{
    if (a.length() != b.length())
        return a.length() < b.length() ? -1 : 1;

    return a.compare (b);
}

bool isOnMakerSite (const juce::String& address, const juce::String& siteURL)
{
    auto host = juce::URL (siteURL).getDomain();

    if (host.startsWithIgnoreCase ("www."))
        host = host.substring (4);

    if (host.isEmpty())
        return false;

    const auto onSite = address.startsWithIgnoreCase ("https://" + host + "/")
                        || address.startsWithIgnoreCase ("https://www." + host + "/");

    return onSite && address.containsOnly (kLinkCharacters);
}
} // namespace

const UsagePing::Edition& UsagePing::Edition::receiverII()
{
    static const Edition edition { "QuorrinPlus", "P-3.1.0" };
    return edition;
}

const UsagePing::Edition& UsagePing::Edition::receiverI()
{
    static const Edition edition { "Quorrin", "3.1.0" };
    return edition;
}

UsagePing::Settings UsagePing::Settings::fromBuild()
{
    Settings s;
    s.apiURL = QUORRIN_PING_API_URL;
    s.siteURL = QUORRIN_SITE_URL;
    s.apiKey = QUORRIN_PING_API_KEY;

    auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    appData = appData.getChildFile ("Application Support");
#endif
    s.cacheFolder = appData.getChildFile ("QuorrinDSP");
    s.hostPath = juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName();
    return s;
}

void UsagePing::sendPingOnce (const Edition& edition)
{
    // Only the first Receiver of a process may ping, even when it then sends nothing.
    if (pingSent.exchange (true))
        return;

    auto settings = configuredSettings();

    // Media Encoder never pings; neither does the build step that loads a freshly built LV2
    // bundle to write its description, which is no use of the plug-in.
    if (settings.hostPath.containsIgnoreCase ("Media Encoder")
        || juce::File (settings.hostPath).getFileName() == "juce_lv2_helper")
        return;

    activePing().edition = edition;
    activePing().settings = std::move (settings);

    auto& count = workerCount();
    {
        const std::lock_guard<std::mutex> lock (count.mutex);
        ++count.started;
    }

    try
    {
        // The worker thread is joined by a detached second thread, so nobody waits for it
        // and its resources are still reclaimed.
        auto* worker = new std::thread (&UsagePing::runWorker);

        try
        {
            std::thread (
                [worker]
                {
                    worker->join();
                    delete worker;
                })
                .detach();
        }
        catch (...)
        {
            worker->detach();
            delete worker;
        }
    }
    catch (...)
    {
        // No thread: no ping, and construction goes on.
        {
            const std::lock_guard<std::mutex> lock (count.mutex);
            --count.started;
        }
        count.done.notify_all();
    }
}

void UsagePing::runWorker()
{
    const FinishedNotice notice;

    try
    {
        auto cache = readCache (getCacheFile());
        const auto today = juce::Time (WallClock::nowMs()).formatted ("%Y-%m-%d");

        if (cache.lastPingDate == today)
        {
            publishIfNewer (cache.latestVersion, cache.updateURL);
            return;
        }

        // Dated before anything is sent: whatever happens next, the next attempt is tomorrow.
        cache.lastPingDate = today;
        writeCache (cache);

        const auto& settings = activePing().settings;
        const auto machineId = machineIdentifier();

        if (machineId.isNotEmpty() && settings.apiURL.isNotEmpty())
        {
            if (const auto answer = postPing (settings, requestBody (machineId, activePing().edition)))
            {
                const auto object = parseObject (*answer);
                const auto latest = versionMember (object, "latest_version");

                if (latest.isNotEmpty())
                {
                    cache.latestVersion = latest;
                    cache.updateURL = stringMember (object, "update_url");
                    writeCache (cache);
                }
            }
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
    if (latest.isEmpty() || ! isNewerVersion (latest, activePing().edition.version))
        return;

    updateURL = isOnMakerSite (address, activePing().settings.siteURL) ? address : getSoftwarePageURL();
    updateAvailable.store (true, std::memory_order_release);
}

void UsagePing::writeCache (const CacheData& data)
{
    const auto file = getCacheFile();
    file.getParentDirectory().createDirectory();

    auto* object = new juce::DynamicObject();
    object->setProperty ("last_ping_date", data.lastPingDate);
    object->setProperty ("latest_version", data.latestVersion);
    object->setProperty ("update_url", data.updateURL);
    const auto text = juce::JSON::toString (juce::var (object));

    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk())
            return;

        out.writeText (text, false, false, "\r\n");
        out.flush();

        if (out.getStatus().failed())
            return;
    }

    temp.overwriteTargetFileWithTemporary();
}

juce::File UsagePing::getCacheFile()
{
    const auto& active = activePing();
    return active.settings.cacheFolder.getChildFile ("usage_ping_" + active.edition.product + ".json");
}

juce::String UsagePing::getSoftwarePageURL()
{
    return configuredSettings().siteURL.trimCharactersAtEnd ("/") + "/software";
}

bool UsagePing::isNewerVersion (const juce::String& latest, const juce::String& own)
{
    const auto a = versionParts (latest);
    const auto b = versionParts (own);

    for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
    {
        // StringArray's operator[] gives an empty text (value 0) past the end.
        if (const auto order = compareParts (a[i], b[i]); order != 0)
            return order > 0;
    }

    return false;
}

juce::String UsagePing::formatRequestDate (juce::Time localTime, int utcOffsetSeconds)
{
    // Integer fields only: a "%f" would follow the host's locale and could print a comma.
    char text[64];
    std::snprintf (text, sizeof (text), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", localTime.getYear(),
                   localTime.getMonth() + 1, localTime.getDayOfMonth(), localTime.getHours(),
                   localTime.getMinutes(), localTime.getSeconds(), localTime.getMilliseconds());

    juce::String result (text);

    if (utcOffsetSeconds == 0)
        return result + "Z";

    const auto magnitude = std::abs (utcOffsetSeconds);
    std::snprintf (text, sizeof (text), "%c%02d:%02d", utcOffsetSeconds < 0 ? '-' : '+', magnitude / 3600,
                   (magnitude % 3600) / 60);
    return result + juce::String (text);
}

void UsagePing::resetForTesting (const Settings& settings)
{
    testSettings() = std::make_unique<Settings> (settings);
    activePing() = ActivePing();
    pingSent.store (false);
    updateAvailable.store (false);
    updateURL = {};
}

bool UsagePing::waitForWorkerForTesting (int timeoutMs)
{
    auto& c = workerCount();
    std::unique_lock<std::mutex> lock (c.mutex);
    return c.done.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                            [&c] { return c.finished == c.started; });
}
