/*
 * Resolves where each plug-in bundle and the test host lie and holds the process's one plug-in
 * loader. A path is worked out anew at each call: a non-empty environment variable wins, otherwise
 * the path compiled in by the build is used. Loading goes through the shared loader, so
 * createLoader has to run before the first load and destroyLoader after the last use.
 */
#include "E2eBundles.h"

#include "DemoScene.h"

#include <gtest/gtest.h>

namespace
{
juce::File pathFrom (const char* variable, const char* built)
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable (variable, {});
    return juce::File (overridden.isNotEmpty () ? overridden : juce::String (built));
}

// A VST3 target's file lies in <bundle>/Contents/<arch>-linux/.
juce::File vst3Bundle (const char* variable, const char* binaryDir)
{
    const auto overridden = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (overridden.isNotEmpty ())
        return juce::File (overridden);
    // The build names the folder of the binary, the host wants the bundle: from
    // X.vst3/Contents/x86_64-linux two steps up give X.vst3. An override skips this step, so it
    // must name the bundle itself.
    return juce::File (binaryDir).getParentDirectory ().getParentDirectory ();
}
} // namespace

juce::File E2eBundles::sendVst3 ()
{
    return vst3Bundle ("QUORRIN_E2E_SEND_VST3", QUORRIN_SEND_II_VST3_DIR);
}
juce::File E2eBundles::receiverVst3 ()
{
    return vst3Bundle ("QUORRIN_E2E_RECEIVER_VST3", QUORRIN_RECEIVER_II_VST3_DIR);
}
juce::File E2eBundles::sendLv2 ()
{
    return pathFrom ("QUORRIN_E2E_SEND_LV2", QUORRIN_SEND_II_LV2_DIR);
}
juce::File E2eBundles::receiverLv2 ()
{
    return pathFrom ("QUORRIN_E2E_RECEIVER_LV2", QUORRIN_RECEIVER_II_LV2_DIR);
}
juce::File E2eBundles::firstReceiverVst3 ()
{
    return vst3Bundle ("QUORRIN_E2E_FIRST_RECEIVER_VST3", QUORRIN_RECEIVER_VST3_DIR);
}
juce::File E2eBundles::firstReceiverLv2 ()
{
    return pathFrom ("QUORRIN_E2E_FIRST_RECEIVER_LV2", QUORRIN_RECEIVER_LV2_DIR);
}
juce::File E2eBundles::testHost ()
{
    return pathFrom ("QUORRIN_E2E_TESTHOST", QUORRIN_TESTHOST_PATH);
}

namespace
{
std::unique_ptr<PluginLoader> theLoader;
}

PluginLoader& E2eBundles::loader ()
{
    return *theLoader;
}
void E2eBundles::createLoader ()
{
    theLoader = std::make_unique<PluginLoader> ();
}
void E2eBundles::destroyLoader ()
{
    theLoader.reset ();
}

std::unique_ptr<HostedPlugin> E2eBundles::load (const juce::File& bundle, int maxBlockSize)
{
    juce::String error;
    auto plugin = loader ().load (bundle, DemoScene::kSampleRate, maxBlockSize, error);
    // A non-fatal check: the test is marked failed but runs on, and the caller gets the null
    // pointer, so it must test the result before using it.
    EXPECT_NE (plugin, nullptr) << bundle.getFullPathName () << ": " << error;
    return plugin;
}
