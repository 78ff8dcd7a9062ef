/*
 * Drives the usage ping from start to end against scripted loopback servers, and checks what the
 * server received, what the cache file holds afterwards and what notice and link are published.
 * The usual path is to prepare the cache, start a server with its replies, call pingAndWait and
 * compare. The ping's state belongs to the whole process, so a test resets it before it starts a
 * ping, and the worker must have ended before the shared clock and the folder are taken away.
 * Tests of timing and threads call the reset and the start themselves.
 */
#include "ClosedLoopbackPort.h"
#include "LoopbackHttpServer.h"
#include "UsagePing.h"
#include "WallClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace
{
// "Now" for every test: 2026-03-14 09:26:53.589 (the test process runs in UTC).
const std::int64_t kNowMs = juce::Time (2026, 2, 14, 9, 26, 53, 589, false).toMilliseconds ();
// SetUp hands this to WallClock, so kToday holds on whatever day the tests run. juce::Time counts
// months from 0, which makes the 2 above March.
std::int64_t fixedNow ()
{
    return kNowMs;
}

const juce::String kToday ("2026-03-14");
// A cache with this date has not been used up for today, so the ping still sends its request.
const juce::String kYesterday ("2026-03-13");
const juce::String kSite ("https://quorrin.test");
const juce::String kSoftwarePage ("https://quorrin.test/software");
// The success test searches the cache file for the fragment K3yK3y; a new value has to contain it,
// or that check would pass without proving anything.
const juce::String kKey ("K3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3yK3y");

constexpr int kWorkerWaitMs = 30000;

// The Receiver II's product and version, as its edition hands them in.
const UsagePing::Edition kEdition{"QuorrinPlus", "P-3.1.0"};

// The cache file as a test finds it: the raw text for checks of layout and order, and the three
// members parsed from it. A missing file, broken JSON or an absent member shows up as empty text.
struct Cache
{
    bool exists = false;
    juce::String text;
    juce::String date, latest, url;
};

class UsagePingExchange : public ::testing::Test
{
protected:
    void SetUp () override
    {
        WallClock::setSourceForTesting (&fixedNow);
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("quorrin_ping_" + juce::String ((int) ::getpid ()), "");
        // Only the root is created. The folder inside it stays missing until a test writes a
        // cache, so the success test also shows that the ping creates it.
        ASSERT_TRUE (root.createDirectory ());
        cacheFolder = root.getChildFile ("QuorrinDSP");
    }

    void TearDown () override
    {
        // No ping thread may outlive its test.
        EXPECT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));
        // The clock and the folder go only after the wait above, because a worker still running
        // could read the real time or write into a deleted folder.
        WallClock::setSourceForTesting (nullptr);
        root.deleteRecursively ();
    }

    UsagePing::Settings settingsFor (const std::string& apiURL, const juce::String& key = kKey) const
    {
        UsagePing::Settings s;
        s.apiURL = apiURL;
        s.siteURL = kSite;
        s.apiKey = key;
        s.cacheFolder = cacheFolder;
        s.hostPath = "/usr/local/bin/some-daw";
        return s;
    }

    // One ping, from a fresh process state, to its end.
    void pingAndWait (const UsagePing::Settings& settings)
    {
        // Only the first start in a process pings, so without this reset a second ping in the same
        // test program would send nothing.
        UsagePing::resetForTesting (settings);
        UsagePing::sendPingOnce (kEdition);
        // A failure here leaves this helper only; the calling test goes on to its own checks.
        ASSERT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));
    }

    juce::File cacheFile () const { return cacheFolder.getChildFile ("usage_ping_QuorrinPlus.json"); }

    void writeCacheText (const juce::String& text) const
    {
        ASSERT_TRUE (cacheFolder.createDirectory ());
        ASSERT_TRUE (cacheFile ().replaceWithText (text));
    }

    void writeCacheMembers (const juce::String& date, const juce::String& latest,
                            const juce::String& url) const
    {
        // The values go in unescaped, so a quote or a backslash in one of them would break the
        // JSON.
        writeCacheText ("{\"last_ping_date\": \"" + date + "\", \"latest_version\": \"" + latest +
                        "\", \"update_url\": \"" + url + "\"}");
    }

    Cache readCache () const
    {
        Cache c;
        c.exists = cacheFile ().existsAsFile ();
        c.text = cacheFile ().loadFileAsString ();
        const auto parsed = juce::JSON::parse (c.text);
        c.date = parsed["last_ping_date"].toString ();
        c.latest = parsed["latest_version"].toString ();
        c.url = parsed["update_url"].toString ();
        return c;
    }

    std::function<std::string ()> cacheSnapshot () const
    {
        // The lambda holds its own copy of the File, since it runs later on the server's thread
        // and must not depend on the fixture.
        const auto file = cacheFile ();
        return [file] { return file.loadFileAsString ().toStdString (); };
    }

    static std::string answer (const std::string& latest, const std::string& url)
    {
        return "{\"latest_version\": \"" + latest + "\", \"update_url\": \"" + url + "\", \"notes\": [1, 2]}";
    }

    static void expectCrLfOnly (const juce::String& text)
    {
        // At least one CR LF has to be there. With the pairs taken out, a single CR or LF left
        // over fails the check: "a\r\nb\n" becomes "ab\n", which still holds an LF.
        EXPECT_TRUE (text.contains ("\r\n"));
        EXPECT_FALSE (text.replace ("\r\n", "").containsAnyOf ("\r\n")) << "a line end other than CR LF";
    }

    juce::File root, cacheFolder;
};
} // namespace

TEST_F (UsagePingExchange, SuccessPostsTheBodyAndCachesTheAnswerWithOrWithoutKey)
{
    for (const auto& key : {kKey, juce::String ()})
    {
        SCOPED_TRACE (key.isEmpty () ? "no key" : "key");
        // The first round leaves a cache dated today, which would keep the second round from
        // sending, so each round starts without one.
        cacheFile ().deleteFile ();

        LoopbackHttpServer server ({{200, answer (" 3.2.0 ", " https://www.quorrin.test/download?v=3.2.0 ")}},
                                   cacheSnapshot ());
        pingAndWait (settingsFor (server.baseURL (), key));

        const auto requests = server.requests ();
        ASSERT_EQ (requests.size (), 1u);
        const auto& r = requests[0];
        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.path, "/ping");
        ASSERT_NE (r.header ("content-type"), nullptr);
        EXPECT_EQ (*r.header ("content-type"), "application/json");

        if (key.isEmpty ())
        {
            EXPECT_EQ (r.header ("x-api-key"), nullptr);
        }
        else
        {
            ASSERT_NE (r.header ("x-api-key"), nullptr);
            EXPECT_EQ (*r.header ("x-api-key"), key.toStdString ());
        }

        // The body: five string members in this order, in the JSON writer's CR LF layout.
        const auto bodyText = juce::String::fromUTF8 (r.body.data (), (int) r.body.size ());
        expectCrLfOnly (bodyText);
        const auto body = juce::JSON::parse (bodyText);
        auto* object = body.getDynamicObject ();
        ASSERT_NE (object, nullptr);
        const auto& members = object->getProperties ();
        const char* names[] = {"machine_id", "machine_name", "date", "app_version", "product"};
        ASSERT_EQ (members.size (), 5);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (members.getName (i).toString (), juce::String (names[i]));
            EXPECT_TRUE (members.getValueAt (i).isString ());
        }
        EXPECT_TRUE (body["machine_id"].toString ().isNotEmpty ());
        EXPECT_EQ (body["machine_name"].toString (), juce::SystemStats::getComputerName ());
        EXPECT_EQ (body["date"].toString (), juce::String ("2026-03-14T09:26:53.589Z"));
        EXPECT_EQ (body["app_version"].toString (), juce::String ("P-3.1.0"));
        EXPECT_EQ (body["product"].toString (), juce::String ("QuorrinPlus"));

        // The cache carried today's date before the request went out.
        const auto atArrival = juce::JSON::parse (juce::String (r.snapshot));
        // The snapshot was taken on arrival, before the server replied: the date is already there
        // while the version is still empty, so a failed request counts for today as well.
        EXPECT_EQ (atArrival["last_ping_date"].toString (), kToday);
        EXPECT_EQ (atArrival["latest_version"].toString (), juce::String ());

        // Afterwards: the trimmed answer, CR LF, no temporary file left, the key nowhere.
        const auto cache = readCache ();
        EXPECT_EQ (cache.date, kToday);
        EXPECT_EQ (cache.latest, juce::String ("3.2.0"));
        EXPECT_EQ (cache.url, juce::String ("https://www.quorrin.test/download?v=3.2.0"));
        EXPECT_TRUE (cache.text.startsWith ("{\r\n  \"last_ping_date\": "));
        EXPECT_LT (cache.text.indexOf ("last_ping_date"), cache.text.indexOf ("latest_version"));
        EXPECT_LT (cache.text.indexOf ("latest_version"), cache.text.indexOf ("update_url"));
        expectCrLfOnly (cache.text);
        // The cache file itself is the one child; a leftover temporary file would make it two.
        EXPECT_EQ (cacheFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_FALSE (cache.text.contains ("K3yK3y"));

        // "P-3.1.0" is read from its first digit, so 3.2.0 against 3.1.0 is decided by the second
        // part, 2 over 1.
        EXPECT_TRUE (UsagePing::updateAvailable.load ());
        EXPECT_EQ (UsagePing::updateURL, juce::String ("https://www.quorrin.test/download?v=3.2.0"));
    }
}

namespace
{
// One answer of the server and what has to follow from it. The cached and the expected address are
// the text as received, while expectedLink is what the editors are given, so the two can differ.
struct AnswerRow
{
    const char* name;
    int status;
    std::string body;
    const char* cachedLatest; // the answer of an earlier day, dated yesterday
    const char* cachedURL;
    const char* expectedLatest; // in the cache afterwards
    const char* expectedURL;
    bool expectedNotice;
    const char* expectedLink; // when the notice is on
};

std::string deeplyNested ()
{
    // Brackets that are never closed: the answer has to be refused, and a parser that went one
    // call deeper for each of the 65000 could run out of stack.
    return std::string (65000, '[');
}

std::string hugeAnswer ()
{
    // Well-formed and newer than the edition, with a pad of 204800 characters, so only its size
    // can be the reason why the table expects it to be ignored.
    return "{\"latest_version\": \"9.0\", \"update_url\": \"https://quorrin.test/x\", \"pad\": \"" +
           std::string (200 * 1024, 'a') + "\"}";
}

// The first part is 4 against the 3 of P-3.1.0, so this answer turns the notice on wherever it is
// accepted.
const std::string kNewer = "{\"latest_version\": \"4.0\", \"update_url\": \"https://quorrin.test/get\"}";

// A refused answer leaves the earlier version and address, which can still raise a notice: 3.5 is
// newer than 3.1.0. An accepted one replaces both in the cache, even with an address on another
// host. The rows expect that address as the link only when it is https on the site or its www
// host, with a path and without shell characters; otherwise a notice links to the software page.
const AnswerRow answerRows[] = {
    {"Success", 200, kNewer, "3.0.0", "", "4.0", "https://quorrin.test/get", true,
     "https://quorrin.test/get"},
    {"NotFoundGoesOnAsSuccess", 404, kNewer, "3.0.0", "", "4.0", "https://quorrin.test/get", true,
     "https://quorrin.test/get"},
    {"Unauthorized", 401, kNewer, "3.0.0", "", "3.0.0", "", false, ""},
    {"ServerError", 500, kNewer, "3.0.0", "", "3.0.0", "", false, ""},
    {"FailureStillAnnouncesEarlierNews", 500, kNewer, "3.5", "https://quorrin.test/old", "3.5",
     "https://quorrin.test/old", true, "https://quorrin.test/old"},
    {"NotJson", 200, "<html>busy</html>", "3.0.0", "", "3.0.0", "", false, ""},
    {"JsonArray", 200, "[\"4.0\"]", "3.0.0", "", "3.0.0", "", false, ""},
    {"EmptyLatestVersion", 200, "{\"latest_version\": \"  \", \"update_url\": \"https://quorrin.test/n\"}",
     "3.0.0", "", "3.0.0", "", false, ""},
    {"MissingLatestVersion", 200, "{\"update_url\": \"https://quorrin.test/n\"}", "3.0.0", "", "3.0.0", "",
     false, ""},
    {"NumericLatestVersion", 200, "{\"latest_version\": 4, \"update_url\": \"https://quorrin.test/n\"}",
     "3.0.0", "", "4", "https://quorrin.test/n", true, "https://quorrin.test/n"},
    {"FractionalLatestVersion", 200, "{\"latest_version\": 4.5, \"update_url\": \"https://quorrin.test/n\"}",
     "3.0.0", "", "4.5", "https://quorrin.test/n", true, "https://quorrin.test/n"},
    {"LatestVersionNeitherTextNorNumber", 200,
     "{\"latest_version\": [4], \"update_url\": \"https://quorrin.test/n\"}", "3.0.0", "", "3.0.0", "", false,
     ""},
    {"LatestVersionTrue", 200, "{\"latest_version\": true, \"update_url\": \"https://quorrin.test/n\"}",
     "3.0.0", "", "3.0.0", "", false, ""},
    {"SameVersionCachedWithoutNotice", 200, "{\"latest_version\": \"P-3.1.0\", \"update_url\": \"\"}",
     "3.0.0", "", "P-3.1.0", "", false, ""},
    {"NoUpdateUrl", 200, "{\"latest_version\": \"4.0\"}", "3.0.0", "", "4.0", "", true,
     "https://quorrin.test/software"},
    {"ForeignHost", 200,
     "{\"latest_version\": \"4.0\", \"update_url\": \"https://elsewhere.example/quorrin\"}", "3.0.0", "",
     "4.0", "https://elsewhere.example/quorrin", true, "https://quorrin.test/software"},
    {"PlainHttp", 200, "{\"latest_version\": \"4.0\", \"update_url\": \"http://quorrin.test/get\"}", "3.0.0",
     "", "4.0", "http://quorrin.test/get", true, "https://quorrin.test/software"},
    {"LookAlikeHost", 200,
     "{\"latest_version\": \"4.0\", \"update_url\": \"https://quorrin.test.elsewhere.example/\"}", "3.0.0",
     "", "4.0", "https://quorrin.test.elsewhere.example/", true, "https://quorrin.test/software"},
    {"SiteRootWithoutSlash", 200, "{\"latest_version\": \"4.0\", \"update_url\": \"https://quorrin.test\"}",
     "3.0.0", "", "4.0", "https://quorrin.test", true, "https://quorrin.test/software"},
    {"UserInfoTrick", 200,
     "{\"latest_version\": \"4.0\", \"update_url\": \"https://quorrin.test@elsewhere.example/\"}", "3.0.0",
     "", "4.0", "https://quorrin.test@elsewhere.example/", true, "https://quorrin.test/software"},
    {"ShellCharacters", 200,
     "{\"latest_version\": \"4.0\", \"update_url\": \"https://quorrin.test/a;touch${IFS}x\"}", "3.0.0", "",
     "4.0", "https://quorrin.test/a;touch${IFS}x", true, "https://quorrin.test/software"},
    {"WwwHostCapitalScheme", 200,
     "{\"latest_version\": \"4.0\", \"update_url\": \"HTTPS://WWW.quorrin.test/Get\"}", "3.0.0", "", "4.0",
     "HTTPS://WWW.quorrin.test/Get", true, "HTTPS://WWW.quorrin.test/Get"},
    {"DeeplyNestedAnswer", 200, deeplyNested (), "3.0.0", "", "3.0.0", "", false, ""},
    {"HugeAnswer", 200, hugeAnswer (), "3.0.0", "", "3.0.0", "", false, ""},
};

class AnswerHandling : public UsagePingExchange, public ::testing::WithParamInterface<AnswerRow>
{
};
} // namespace

TEST_P (AnswerHandling, CacheAndNoticeFollowTheAnswer)
{
    const auto& row = GetParam ();
    writeCacheMembers (kYesterday, row.cachedLatest, row.cachedURL);

    LoopbackHttpServer server ({{row.status, row.body}});
    pingAndWait (settingsFor (server.baseURL ()));

    EXPECT_EQ (server.requests ().size (), 1u);

    const auto cache = readCache ();
    EXPECT_EQ (cache.date, kToday);
    EXPECT_EQ (cache.latest, juce::String (row.expectedLatest));
    EXPECT_EQ (cache.url, juce::String (row.expectedURL));

    // Acquire, as the editors read it, before the address.
    ASSERT_EQ (UsagePing::updateAvailable.load (std::memory_order_acquire), row.expectedNotice);
    EXPECT_EQ (UsagePing::updateURL, juce::String (row.expectedLink));
}

// The row names become test names, so each has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P (Table, AnswerHandling, ::testing::ValuesIn (answerRows),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (UsagePingExchange, FailedOrImpossibleRequestStillDatesTheCache)
{
    {
        SCOPED_TRACE ("no server");
        // Bound before the ping and held to the end of the block, so the connection is refused
        // instead of reaching some other program.
        ClosedLoopbackPort closed;
        writeCacheMembers (kYesterday, "3.9", "https://quorrin.test/n");
        pingAndWait (settingsFor (closed.baseURL ()));

        const auto cache = readCache ();
        EXPECT_EQ (cache.date, kToday);
        EXPECT_EQ (cache.latest, juce::String ("3.9"));
        // The request failed, yet 3.9 from the earlier day is newer than 3.1.0 and is announced.
        EXPECT_TRUE (UsagePing::updateAvailable.load ());
    }
    {
        SCOPED_TRACE ("no API address");
        cacheFile ().deleteFile ();
        // An empty address leaves nothing to connect to; the ping still has to create the cache
        // with today's date and no version.
        pingAndWait (settingsFor (""));

        const auto cache = readCache ();
        EXPECT_TRUE (cache.exists);
        EXPECT_EQ (cache.date, kToday);
        EXPECT_EQ (cache.latest, juce::String ());
        EXPECT_FALSE (UsagePing::updateAvailable.load ());
    }
}

TEST_F (UsagePingExchange, CacheDatedTodaySendsNothingButAnnouncesWhatItHolds)
{
    // The date is compared after trimming.
    writeCacheText ("{\"last_ping_date\": \" 2026-03-14 \", \"latest_version\": \"3.9\", "
                    "\"update_url\": \"https://quorrin.test/n\"}");
    // The text is kept to show that the ping does not rewrite the file, not even to tidy the
    // blanks around the date.
    const auto before = cacheFile ().loadFileAsString ();

    LoopbackHttpServer server ({{200, kNewer}});
    pingAndWait (settingsFor (server.baseURL ()));

    EXPECT_TRUE (server.requests ().empty ());
    EXPECT_EQ (cacheFile ().loadFileAsString (), before);
    EXPECT_TRUE (UsagePing::updateAvailable.load ());
    EXPECT_EQ (UsagePing::updateURL, juce::String ("https://quorrin.test/n"));
}

TEST_F (UsagePingExchange, NumericVersionInTheCacheCountsAsItsText)
{
    // The number 4 has to be read as the text "4", which is newer than 3.1.0. That a number is
    // good for the version but not for the date is shown by the damaged caches below.
    writeCacheText ("{\"last_ping_date\": \"2026-03-14\", \"latest_version\": 4, "
                    "\"update_url\": \"https://quorrin.test/n\"}");

    LoopbackHttpServer server ({{200, kNewer}});
    pingAndWait (settingsFor (server.baseURL ()));

    EXPECT_TRUE (server.requests ().empty ());
    EXPECT_TRUE (UsagePing::updateAvailable.load ());
    EXPECT_EQ (UsagePing::updateURL, juce::String ("https://quorrin.test/n"));
}

TEST_F (UsagePingExchange, DamagedCacheCountsAsEmpty)
{
    // Several of these hold today's date in some form: in an array, as a number, in an object that
    // is never closed, or in one with a pad of 100000 characters. Were one of them believed, no
    // request would go out.
    const juce::String damaged[] = {
        "not json at all \x01\x02",
        "[\"2026-03-14\", \"4.0\"]",
        "{\"last_ping_date\": 20260314, \"latest_version\": 4}",
        "{\"last_ping_date\": \"2026-03-14\"",
        juce::String::repeatedString ("[", 65000),
        "{\"last_ping_date\": \"2026-03-14\", \"pad\": \"" + juce::String::repeatedString ("x", 100000) +
            "\"}",
    };

    for (const auto& text : damaged)
    {
        SCOPED_TRACE (text.substring (0, 40).toStdString ());
        writeCacheText (text);

        LoopbackHttpServer server ({{200, kNewer}});
        pingAndWait (settingsFor (server.baseURL ()));

        EXPECT_EQ (server.requests ().size (), 1u);
        const auto cache = readCache ();
        EXPECT_EQ (cache.date, kToday);
        EXPECT_EQ (cache.latest, juce::String ("4.0"));
        EXPECT_TRUE (UsagePing::updateAvailable.load ());
    }
}

TEST_F (UsagePingExchange, OnlyTheFirstStartInAProcessPings)
{
    LoopbackHttpServer server ({{200, kNewer}});
    UsagePing::resetForTesting (settingsFor (server.baseURL ()));

    // Receivers built at the same moment on several threads.
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back (
            [&ready]
            {
                ++ready;
                // Spins until the last thread has counted itself; otherwise the first could finish
                // its call before the others exist.
                while (ready.load () < 8)
                    std::this_thread::yield ();
                UsagePing::sendPingOnce (kEdition);
            });
    for (auto& t : threads)
        t.join ();

    ASSERT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));

    // A later Receiver, on another day, still sends nothing in this process.
    cacheFile ().deleteFile ();
    // With the cache file gone, its date cannot be what stops this start; only the state of the
    // process can. The file has to stay missing, since a start that does nothing does not date the
    // cache either.
    UsagePing::sendPingOnce (kEdition);
    ASSERT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));

    EXPECT_EQ (server.requests ().size (), 1u);
    EXPECT_FALSE (cacheFile ().exists ());
}

TEST_F (UsagePingExchange, HostsWithoutPingUseUpTheProcessPing)
{
    // The second path has the name in capitals and only in a folder, so neither case nor position
    // may matter.
    const char* hosts[] = {
        "/Applications/Media Encoder 2025/Media Encoder 2025.app/Contents/MacOS/Media Encoder 2025",
        "/opt/MEDIA ENCODER/bin/host",
        "/work/build/juce_lv2_helper", // the build step that writes an LV2 bundle's description
    };

    for (const auto* host : hosts)
    {
        SCOPED_TRACE (host);
        LoopbackHttpServer server ({{200, kNewer}});
        auto settings = settingsFor (server.baseURL ());
        settings.hostPath = host;
        pingAndWait (settings);

        // The flag is set although nothing was sent, so the excluded host has used up its one
        // start.
        EXPECT_TRUE (UsagePing::pingSent.load ());
        UsagePing::sendPingOnce (kEdition);
        ASSERT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));

        EXPECT_TRUE (server.requests ().empty ());
        EXPECT_FALSE (cacheFile ().exists ());
    }
}

TEST_F (UsagePingExchange, FollowsAtMostFiveRedirects)
{
    for (const int hops : {5, 6})
    {
        SCOPED_TRACE (hops);
        cacheFile ().deleteFile ();

        // A 307 repeats the POST with its body; a 302 continues as a GET.
        std::vector<LoopbackHttpServer::Reply> replies;
        for (int i = 1; i <= hops; ++i)
            replies.push_back ({i == 1 ? 307 : 302, "", "Location: /hop" + std::to_string (i) + "\r\n"});
        replies.push_back ({200, kNewer});

        LoopbackHttpServer server (replies);
        pingAndWait (settingsFor (server.baseURL ()));

        const auto requests = server.requests ();
        // Six requests in both rounds: the first one and five redirects followed. With 5 hops the
        // sixth gets the 200; with 6 hops it gets one more redirect, which is not followed, so the
        // version stays empty.
        ASSERT_EQ (requests.size (), 6u);
        EXPECT_EQ (requests[1].method, "POST");
        EXPECT_EQ (requests[1].path, "/hop1");
        EXPECT_EQ (requests[1].body, requests[0].body);
        EXPECT_EQ (requests[2].method, "GET");
        EXPECT_EQ (requests[5].path, "/hop5");
        ASSERT_NE (requests[5].header ("x-api-key"), nullptr); // same origin: the key goes along
        EXPECT_EQ (readCache ().latest, hops == 5 ? juce::String ("4.0") : juce::String ());
        EXPECT_EQ (UsagePing::updateAvailable.load (), hops == 5);
    }
}

TEST_F (UsagePingExchange, KeyStaysWithTheApiOriginOnRedirect)
{
    // Another server on loopback stands for another origin.
    LoopbackHttpServer other ({{200, kNewer}});
    // Built after the other server, whose port has to be known for the Location header. The two
    // differ in port alone, which is enough for another origin.
    LoopbackHttpServer api ({{307, "", "Location: " + other.baseURL () + "/moved\r\n"}});
    pingAndWait (settingsFor (api.baseURL ()));

    ASSERT_EQ (api.requests ().size (), 1u);
    ASSERT_NE (api.requests ()[0].header ("x-api-key"), nullptr);

    const auto moved = other.requests ();
    ASSERT_EQ (moved.size (), 1u);
    EXPECT_EQ (moved[0].path, "/moved");
    EXPECT_EQ (moved[0].header ("x-api-key"), nullptr);
    EXPECT_EQ (readCache ().latest, juce::String ("4.0"));
}

TEST_F (UsagePingExchange, StartReturnsAtOnceWhileTheServerNeverAnswers)
{
    LoopbackHttpServer server ({LoopbackHttpServer::Reply::silentHold ()});
    UsagePing::resetForTesting (settingsFor (server.baseURL ()));

    const auto start = std::chrono::steady_clock::now ();
    UsagePing::sendPingOnce (kEdition);
    const auto elapsed = std::chrono::steady_clock::now () - start;

    // A bound for a loaded machine, far below the 10 s connection time-out.
    EXPECT_LT (elapsed, std::chrono::seconds (3));

    ASSERT_TRUE (server.waitForRequests (1, kWorkerWaitMs));
    EXPECT_EQ (readCache ().date, kToday);
    EXPECT_FALSE (UsagePing::updateAvailable.load ());

    // The host goes on; hanging up ends the ping at once.
    server.stop ();
    ASSERT_TRUE (UsagePing::waitForWorkerForTesting (kWorkerWaitMs));
    EXPECT_FALSE (UsagePing::updateAvailable.load ());
}

TEST_F (UsagePingExchange, GivesUpOnASilentServerByItself)
{
    // The server would hold for a minute; the ping's own time-out must end it well before.
    LoopbackHttpServer server ({LoopbackHttpServer::Reply::silentHold ()}, {}, 60000);
    // With the default lifetime of 30 s the server could hang up at about the time the wait below
    // ends, and the test could pass for the wrong reason.
    UsagePing::resetForTesting (settingsFor (server.baseURL ()));
    UsagePing::sendPingOnce (kEdition);

    EXPECT_TRUE (UsagePing::waitForWorkerForTesting (30000));
    EXPECT_EQ (server.requests ().size (), 1u);
    EXPECT_FALSE (UsagePing::updateAvailable.load ());
    EXPECT_EQ (readCache ().date, kToday);
}

TEST_F (UsagePingExchange, ReaderThatSeesTheNoticeSeesItsLink)
{
    LoopbackHttpServer server ({{200, kNewer}});
    UsagePing::resetForTesting (settingsFor (server.baseURL ()));

    // As an editor's display tick: the flag with acquire, then the address. Under
    // ThreadSanitizer a weaker order on either side shows up as a race on the address.
    juce::String seen;
    // Started before the ping, so it can already be polling while the worker publishes the notice.
    std::thread reader (
        [&seen]
        {
            // Bounded, so that a ping without a notice ends in a failed comparison instead of an
            // endless loop.
            const auto until = std::chrono::steady_clock::now () + std::chrono::seconds (30);
            while (std::chrono::steady_clock::now () < until)
            {
                if (UsagePing::updateAvailable.load (std::memory_order_acquire))
                {
                    seen = UsagePing::updateURL;
                    return;
                }
                std::this_thread::yield ();
            }
        });

    UsagePing::sendPingOnce (kEdition);
    // The join makes seen readable here; before it the reader may still be writing.
    reader.join ();

    EXPECT_EQ (seen, juce::String ("https://quorrin.test/get"));
}
