#include "OwnSharedObjects.h"
#include "ProcessorTestSupport.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The editor's presets go to the Documents folder: a HOME of the run's own keeps the user's
// presets out of reach. Timers and message boxes want a message manager; no loop runs,
// tests dispatch messages by hand.
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("quorrin-editor-home");
    home.createDirectory ();
    ::setenv ("HOME", home.getFullPathName ().toRawUTF8 (), 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    ::unsetenv ("XDG_CONFIG_HOME");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        receiver2_test::TestClocks::install ();
        const OwnSharedObjects objects;
        UsagePing::pingSent.store (true); // no usage ping from the tests
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS ();
    }
    home.deleteRecursively ();
    return result;
}
