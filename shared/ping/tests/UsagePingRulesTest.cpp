/*
 * Checks the rules behind an update ping one by one: which version counts as newer, how the
 * request's date is written, which redirects and statuses are accepted, which answers are parsed
 * and what they change in the cache. Each rule is called directly with literal values and compared
 * with a literal result. Where a rule has many cases they stand in a table of rows. The version
 * table lives at file scope because it feeds a parameterised test, while the other tables are
 * local and walked in a loop. The loops use EXPECT macros, so one failing row does not hide the
 * rows after it.
 */
#include "PingAnswerGuard.h"
#include "PingCache.h"
#include "PingHttpRules.h"
#include "PingRequest.h"
#include "VersionOrder.h"

#include <gtest/gtest.h>

namespace
{
// One case for VersionOrder::isNewer: the two texts in the order they are passed, then the result
// expected for them.
struct VersionRow
{
    const char* latest;
    const char* own;
    bool newer;
};

// Rows come in contrasting pairs where a rule has two sides. For example "3.10" against 3.1.0 is
// newer because 10 > 1 in the second part, while "3.01.0" is not because 01 equals 1. A text
// without digits, or an empty one, must come out as not newer, so a broken answer never announces
// an update.
const VersionRow versionRows[] = {
    {"3.1.1", "P-3.1.0", true},
    {"P-3.2", "P-3.1.0", true},
    {"4", "P-3.1.0", true},
    {"3.1", "P-3.1.0", false},
    {"3.1.0", "P-3.1.0", false},
    {"3.0.9", "P-3.1.0", false},
    {"no digits", "P-3.1.0", false},
    {"", "P-3.1.0", false},
    {"  3.1.0.1 ", "P-3.1.0", true}, // a longer list with a non-zero tail
    {"3.1.0.0", "P-3.1.0", false},   // missing parts count as 0
    {"3.10", "P-3.1.0", true},       // parts compare as numbers, not text
    {"3.01.0", "P-3.1.0", false},    // leading zeros do not count
    {"3.2-beta.1", "P-3.1.0", true}, // each part by its leading digits
    {"3.1.0-rc9", "P-3.1.0", false},
    {"3..1", "P-3.1.0", false}, // an empty part is 0: 3.0.1
    {"3.1.x", "P-3.1.0", false},
    {"v99999999999999999999999.0", "P-3.1.0", true}, // beyond 64 bits, no overflow
    {"3.1.0", "99999999999999999999999", false},
    {"3.1.1", "3.1.0", true}, // the first edition's version form
    {"P-3.1.0", "3.1.0", false},
    {"3.0.9", "3.1.0", false},
};

// Holds no state of its own; it only lets GetParam hand one table row to each test run.
class VersionComparison : public ::testing::TestWithParam<VersionRow>
{
};
} // namespace

TEST_P (VersionComparison, LatestIsNewerOnlyWhenTheFirstDifferingPartIsGreater)
{
    // Both texts go into the failure message, because the generated test name carries just the
    // row's index.
    const auto& row = GetParam ();
    EXPECT_EQ (VersionOrder::isNewer (row.latest, row.own), row.newer) << row.latest << " vs " << row.own;
}

// Turns each row into a test of its own, numbered by its position in the table, so a row inserted
// in the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P (Table, VersionComparison, ::testing::ValuesIn (versionRows));

TEST (RequestDate, FormatsLocalTimeWithMillisecondsAndOffset)
{
    struct Row
    {
        int offsetSeconds;
        const char* expected;
    };

    // The fields are taken from the time as given (local), the offset only appended.
    const juce::Time time (2026, 2, 14, 9, 6, 3, 7, false);

    // juce::Time counts months from 0, so the 2 above is printed as 03. The half-hour row guards
    // the sign handling: -12600 seconds must give -03:30, with hours and minutes both taken from
    // the magnitude. Rounding the hours down instead would give -4 hours and 30 minutes left over.
    const Row rows[] = {
        {0, "2026-03-14T09:06:03.007Z"},
        {3600, "2026-03-14T09:06:03.007+01:00"},
        {-5 * 3600, "2026-03-14T09:06:03.007-05:00"},
        {-(3 * 3600 + 1800), "2026-03-14T09:06:03.007-03:30"},
        {5 * 3600 + 45 * 60, "2026-03-14T09:06:03.007+05:45"},
        {14 * 3600, "2026-03-14T09:06:03.007+14:00"},
        {-12 * 3600, "2026-03-14T09:06:03.007-12:00"},
    };

    for (const auto& row : rows)
        EXPECT_EQ (PingRequest::formatDate (time, row.offsetSeconds), juce::String (row.expected))
            << "offset " << row.offsetSeconds;

    // The other end of the fields: month 0 prints as 01, midnight keeps its zeros, and 999
    // milliseconds stay as they are instead of rounding up to the next second.
    EXPECT_EQ (PingRequest::formatDate (juce::Time (2027, 0, 1, 0, 0, 59, 999, false), 0),
               juce::String ("2027-01-01T00:00:59.999Z"));
}

TEST (PingHttpRules, RedirectTargetsKeepTheSchemeAndNeverLeaveHttps)
{
    struct Row
    {
        const char* current;
        const char* location;
        const char* expected; // empty: not followed
    };

    // Three forms are followed: a full address, one that starts with two slashes and borrows the
    // current scheme, and a path from the root that keeps scheme, host and port but replaces the
    // old path. Going from HTTP up to HTTPS is allowed, the way down is not.
    const Row rows[] = {
        {"https://api.quorrin.test/ping", "https://other.test/x", "https://other.test/x"},
        {"https://api.quorrin.test/ping", "HTTPS://Other.test/x", "HTTPS://Other.test/x"},
        {"https://api.quorrin.test/ping", "http://api.quorrin.test/ping", ""}, // no fall back to HTTP
        {"https://api.quorrin.test/ping", "//cdn.quorrin.test/p", "https://cdn.quorrin.test/p"},
        {"https://api.quorrin.test/ping", "  /moved  ", "https://api.quorrin.test/moved"},
        {"http://127.0.0.1:8080/ping", "/moved?a=1", "http://127.0.0.1:8080/moved?a=1"},
        {"http://127.0.0.1:8080/ping", "https://api.quorrin.test/", "https://api.quorrin.test/"},
        {"https://api.quorrin.test/ping", "moved", ""}, // relative forms web APIs do not use
        {"https://api.quorrin.test/ping", "../moved", ""},
        {"https://api.quorrin.test/ping", "ftp://api.quorrin.test/x", ""},
        {"https://api.quorrin.test/ping", "", ""},
    };

    for (const auto& row : rows)
    {
        const auto target = PingHttpRules::redirectTarget (juce::URL (row.current), row.location);
        // Passing true keeps the GET parameters in the text, which the "?a=1" row needs. A target
        // that is not followed is an empty URL and so compares equal to "".
        EXPECT_EQ (target.toString (true), juce::String (row.expected))
            << row.current << " -> " << row.location;
    }
}

TEST (PingHttpRules, StatusesDecideBetweenAnswerRedirectAndFailure)
{
    struct Row
    {
        int status;
        bool answer, redirect, repeatsPost;
    };

    // The rows sit on the edges of the ranges: 199 and 300 lie just outside the answers, 200 and
    // 299 just inside. 404 counts as an answer although 401 and 500 do not, and 304 is no redirect
    // although it lies among them.
    const Row rows[] = {
        {199, false, false, false}, {200, true, false, false},  {204, true, false, false},
        {299, true, false, false},  {300, false, false, false}, {301, false, true, false},
        {302, false, true, false},  {303, false, true, false},  {304, false, false, false},
        {307, false, true, true},   {308, false, true, true},   {401, false, false, false},
        {404, true, false, false},  {500, false, false, false},
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (PingHttpRules::countsAsAnswer (row.status), row.answer) << row.status;
        EXPECT_EQ (PingHttpRules::isRedirect (row.status), row.redirect) << row.status;
        // repeatsPost is only checked for redirects; in the other rows its column is a filler and
        // says nothing about the function.
        if (row.redirect)
        {
            EXPECT_EQ (PingHttpRules::repeatsPost (row.status), row.repeatsPost) << row.status;
        }
    }
}

TEST (PingHttpRules, KeyOriginIgnoresCaseAndPathButNotHostOrPort)
{
    // The reference origin comes from an address with a capital letter, a path and a trailing
    // slash, so the comparisons below also prove that none of these reach the origin.
    const auto api = PingHttpRules::originOf (PingHttpRules::pingAddress ("https://Api.Quorrin.test/v1/"));
    // The trailing slash of the base must not be doubled when "ping" is appended.
    EXPECT_EQ (PingHttpRules::pingAddress ("https://api.quorrin.test/v1/").toString (true),
               juce::String ("https://api.quorrin.test/v1/ping"));
    EXPECT_EQ (PingHttpRules::originOf (juce::URL ("HTTPS://API.QUORRIN.TEST/other")), api);
    EXPECT_NE (PingHttpRules::originOf (juce::URL ("https://api.quorrin.test:8443/ping")), api);
    EXPECT_NE (PingHttpRules::originOf (juce::URL ("https://www.quorrin.test/ping")), api);
    EXPECT_NE (PingHttpRules::originOf (juce::URL ("http://api.quorrin.test/ping")), api);
}

TEST (PingHttpRules, UpdateLinkOnTheMakersSiteWhicheverWayTheSiteIsWritten)
{
    struct Row
    {
        const char* site;
        const char* address;
        const char* expected;
    };

    const Row rows[] = {
        {"https://www.quorrin.test/", "https://quorrin.test/get", "https://quorrin.test/get"},
        {"https://www.quorrin.test/", "https://www.quorrin.test/get", "https://www.quorrin.test/get"},
        {"https://www.quorrin.test/", "https://elsewhere.test/get", "https://www.quorrin.test/software"},
        {"https://quorrin.test", "https://quorrin.test/a b", "https://quorrin.test/software"},
        {"https://quorrin.test", "", "https://quorrin.test/software"},
    };

    for (const auto& row : rows)
        EXPECT_EQ (PingHttpRules::updateLink (row.address, row.site), juce::String (row.expected))
            << row.site << " / " << row.address;
}

TEST (PingAnswerGuard, NestingLimitCountsOnlyBracketsOutsideStrings)
{
    const auto nested = [] (int depth)
    { return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth); };

    // The limit is inclusive: exactly kMaxJsonDepth brackets pass and one more is refused.
    EXPECT_FALSE (PingAnswerGuard::nestsTooDeeply (nested (PingAnswerGuard::kMaxJsonDepth)));
    EXPECT_TRUE (PingAnswerGuard::nestsTooDeeply (nested (PingAnswerGuard::kMaxJsonDepth + 1)));

    const auto inString = "{\"a\": \"" + juce::String::repeatedString ("[", 100) + "\"}";
    EXPECT_FALSE (PingAnswerGuard::nestsTooDeeply (inString));
    // The parser has to accept the same text, so brackets inside a string do not cost a valid
    // answer.
    EXPECT_TRUE (PingAnswerGuard::parseObject (inString).getDynamicObject () != nullptr);

    // An escaped quote does not end the string.
    const auto escaped = "{\"a\": \"\\\"" + juce::String::repeatedString ("{", 100) + "\"}";
    // Were the string taken to end at the escaped quote, the 100 braces after it would count as
    // open levels on top of the outer one.
    EXPECT_FALSE (PingAnswerGuard::nestsTooDeeply (escaped));
}

TEST (PingCache, AnAnswerReplacesTheCachedOneOnlyWhenItNamesAVersion)
{
    struct Row
    {
        const char* answer;
        bool taken;
        const char* latest;
        const char* url;
    };

    const Row rows[] = {
        {"{\"latest_version\": \" 4.0 \", \"update_url\": \" https://q.test/g \"}", true, "4.0",
         "https://q.test/g"},
        {"{\"latest_version\": 4.5}", true, "4.5", ""}, // a link of an earlier day does not survive
        {"{\"latest_version\": \"\", \"update_url\": \"https://q.test/g\"}", false, "3.9",
         "https://q.test/old"},
        {"{\"latest_version\": null}", false, "3.9", "https://q.test/old"},
        {"[\"4.0\"]", false, "3.9", "https://q.test/old"},
        {"not json", false, "3.9", "https://q.test/old"},
    };

    for (const auto& row : rows)
    {
        // Built afresh for each row, so that a refused answer can be recognised by "3.9" and the
        // old link still being there.
        PingCache::Data data{"2026-03-14", "3.9", "https://q.test/old"};
        EXPECT_EQ (PingCache::takeAnswer (data, PingAnswerGuard::parseObject (row.answer)), row.taken)
            << row.answer;
        // Taking an answer leaves the date alone, whether or not the answer is accepted.
        EXPECT_EQ (data.lastPingDate, juce::String ("2026-03-14"));
        EXPECT_EQ (data.latestVersion, juce::String (row.latest)) << row.answer;
        EXPECT_EQ (data.updateURL, juce::String (row.url)) << row.answer;
    }

    // Only an equal date counts as an attempt; an empty cache has no date and therefore does not
    // block the day's ping.
    EXPECT_TRUE (PingCache::attemptedOn ({"2026-03-14", "", ""}, "2026-03-14"));
    EXPECT_FALSE (PingCache::attemptedOn ({"2026-03-13", "", ""}, "2026-03-14"));
    EXPECT_FALSE (PingCache::attemptedOn ({}, "2026-03-14"));
}
