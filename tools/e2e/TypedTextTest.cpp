// Text typed into a host's generic field for a parameter, through each built VST3 bundle (the
// wrapper's string-to-value): never a value that is not a finite number in 0..1; for a
// continuous parameter, text that is no number leaves the value and an infinity clamps it.

#include "E2eBundles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace typed_text_test
{
struct Bundle
{
    const char* name;
    juce::File (*folder) ();
};

const Bundle kBundles[] = {{"Receiver II", &E2eBundles::receiverVst3},
                           {"Receiver", &E2eBundles::firstReceiverVst3},
                           {"Send II", &E2eBundles::sendVst3},
                           {"Send", &E2eBundles::firstSendVst3}};

bool isContinuous (const juce::AudioProcessorParameter& p)
{
    return !p.isDiscrete () && !p.isBoolean () &&
           p.getNumSteps () == juce::AudioProcessor::getDefaultNumParameterSteps ();
}

struct Row
{
    const char* text;
    float continuous; // the normalised value a continuous parameter takes; -1: as it was
};
const Row kRows[] = {{"nan", -1.0f}, {"NaN", -1.0f},  {"-nan", -1.0f},  {"abc", -1.0f},
                     {"", -1.0f},    {"  ", -1.0f},   {"12 34", -1.0f}, {"inf", 1.0f},
                     {"-inf", 0.0f}, {"1e999", 1.0f}, {"-1e999", 0.0f}};
} // namespace typed_text_test

using namespace typed_text_test;

TEST (TypedText, EveryParameterOfEveryVst3BundleReadsTextToAFiniteValueAndKeepsItForNoNumber)
{
    for (const auto& bundle : kBundles)
    {
        SCOPED_TRACE (bundle.name);
        auto plugin = E2eBundles::load (bundle.folder (), 512);
        ASSERT_TRUE (plugin);
        int continuous = 0;
        for (auto* p : plugin->instance ().getParameters ())
        {
            const auto name = p->getName (64);
            continuous += isContinuous (*p) ? 1 : 0;
            // The default, which the host and the plug-in hold alike (a value the host sets
            // between two steps it holds as set, while the plug-in snaps it).
            const float held = p->getValue ();
            for (const auto& row : kRows)
            {
                const float read = p->getValueForText (row.text);
                ASSERT_TRUE (std::isfinite (read)) << name << " \"" << row.text << '"';
                EXPECT_GE (read, 0.0f) << name << " \"" << row.text << '"';
                EXPECT_LE (read, 1.0f) << name << " \"" << row.text << '"';
                if (isContinuous (*p))
                {
                    EXPECT_NEAR (read, row.continuous < 0.0f ? held : row.continuous, 1e-6f)
                        << name << " \"" << row.text << '"';
                }
            }
        }
        EXPECT_GT (continuous, 0);
    }
}
