#include "E2eBundles.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // One JUCE lifetime around every test: the hosted plug-ins report to this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    E2eBundles::createLoader ();
    const int result = RUN_ALL_TESTS ();
    E2eBundles::destroyLoader ();
    return result;
}
