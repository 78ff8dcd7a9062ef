#pragma once

#include "HostedPlugin.h"
#include "PluginLoader.h"

#include <juce_core/juce_core.h>

/** Where the built bundles and the host program lie, and one loader for the process.

    The build passes the paths in; the environment variables QUORRIN_E2E_<NAME> override
    them (to run the tests against installed bundles). [message thread]
*/
struct E2eBundles
{
    static juce::File sendVst3 ();
    static juce::File receiverVst3 ();
    static juce::File sendLv2 ();
    static juce::File receiverLv2 ();
    /** The first-edition Receiver. */
    static juce::File firstReceiverVst3 ();
    static juce::File firstReceiverLv2 ();
    static juce::File testHost ();

    /** The process's loader; exists between createLoader() and destroyLoader(), which the
        test main calls inside JUCE's lifetime. */
    static PluginLoader& loader ();
    static void createLoader ();
    static void destroyLoader ();

    /** Loads a bundle at the scene rate or fails the calling test. */
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, int maxBlockSize);
};
