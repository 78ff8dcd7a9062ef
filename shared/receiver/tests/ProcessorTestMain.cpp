#include "OwnSharedObjects.h"
#include "ProcessorTestSupport.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

// The processor starts JUCE timers and an asynchronous updater, which want a message
// manager; no message loop runs, so ticks and updates are driven by hand.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    receiver2_test::TestClocks::install ();
    const OwnSharedObjects objects;
    UsagePing::pingSent.store (true); // no usage ping here: it would write into the user's folder
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS ();
}
