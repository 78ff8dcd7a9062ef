#include "UsagePing.h"

#include <gtest/gtest.h>

namespace
{
struct VersionRow
{
    const char* latest;
    const char* own;
    bool newer;
};

const VersionRow versionRows[] = {
    { "3.1.1", "P-3.1.0", true },
    { "P-3.2", "P-3.1.0", true },
    { "4", "P-3.1.0", true },
    { "3.1", "P-3.1.0", false },
    { "3.1.0", "P-3.1.0", false },
    { "3.0.9", "P-3.1.0", false },
    { "no digits", "P-3.1.0", false },
    { "", "P-3.1.0", false },
    { "  3.1.0.1 ", "P-3.1.0", true }, // a longer list with a non-zero tail
    { "3.1.0.0", "P-3.1.0", false },   // missing parts count as 0
    { "3.10", "P-3.1.0", true },       // parts compare as numbers, not text
    { "3.01.0", "P-3.1.0", false },    // leading zeros do not count
    { "3.2-beta.1", "P-3.1.0", true }, // each part by its leading digits
    { "3.1.0-rc9", "P-3.1.0", false },
    { "3..1", "P-3.1.0", false }, // an empty part is 0: 3.0.1
    { "3.1.x", "P-3.1.0", false },
    { "v99999999999999999999999.0", "P-3.1.0", true }, // beyond 64 bits, no overflow
    { "3.1.0", "99999999999999999999999", false },
    { "3.1.1", "3.1.0", true }, // the first edition's version form
    { "P-3.1.0", "3.1.0", false },
    { "3.0.9", "3.1.0", false },
};

class VersionComparison : public ::testing::TestWithParam<VersionRow>
{
};
} // namespace

TEST_P (VersionComparison, LatestIsNewerOnlyWhenTheFirstDifferingPartIsGreater)
{
    const auto& row = GetParam();
    EXPECT_EQ (UsagePing::isNewerVersion (row.latest, row.own), row.newer) << row.latest << " vs " << row.own;
}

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

    const Row rows[] = {
        { 0, "2026-03-14T09:06:03.007Z" },
        { 3600, "2026-03-14T09:06:03.007+01:00" },
        { -5 * 3600, "2026-03-14T09:06:03.007-05:00" },
        { -(3 * 3600 + 1800), "2026-03-14T09:06:03.007-03:30" },
        { 5 * 3600 + 45 * 60, "2026-03-14T09:06:03.007+05:45" },
        { 14 * 3600, "2026-03-14T09:06:03.007+14:00" },
        { -12 * 3600, "2026-03-14T09:06:03.007-12:00" },
    };

    for (const auto& row : rows)
        EXPECT_EQ (UsagePing::formatRequestDate (time, row.offsetSeconds), juce::String (row.expected))
            << "offset " << row.offsetSeconds;

    EXPECT_EQ (UsagePing::formatRequestDate (juce::Time (2027, 0, 1, 0, 0, 59, 999, false), 0),
               juce::String ("2027-01-01T00:00:59.999Z"));
}
