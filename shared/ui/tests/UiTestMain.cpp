#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Components, timers and message boxes want a message manager; the tests pump it by hand.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS ();
}
