#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

// Every test runs in a home folder of its own, so nothing can reach the user's settings or
// cache, and in UTC, so local dates and times are known.
int main (int argc, char** argv)
{
    const auto home =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("quorrin_ping_home_" + juce::String ((int) ::getpid ()), "");
    home.createDirectory ();

    ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
    ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName ().toRawUTF8 (), 1);
    ::setenv ("TZ", "UTC", 1);
    ::tzset ();

    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS ();

    home.deleteRecursively ();
    return result;
}
