#include <juce_gui_basics/juce_gui_basics.h>

#include <csignal>
#include <gtest/gtest.h>

// The coordination classes start JUCE timers and build parameter trees, which want a
// message manager on the main thread; no message loop runs, so ticks are driven by hand.
int main (int argc, char** argv)
{
    ::signal (SIGPIPE, SIG_IGN); // a dead peer process shows as a failed call, not a kill
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS ();
}
