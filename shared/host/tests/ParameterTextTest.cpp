// The parameters' own text-to-value rule, as a host's text field uses it (VST3's string to
// value), for every parameter of the four plug-ins over the texts every value box is tried
// with: the result is always a finite normalised value, a float parameter's the number clamped
// to its range or, for text that is no number, the value it holds.
#include "OwnSharedObjects.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinSendAudioProcessor.h"
#include "Receiver1Edition.h"
#include "Receiver2Edition.h"
#include "SendFirstEdition.h"
#include "SendIIEdition.h"
#include "TypedFloatParameter.h"
#include "TypedTextCases.h"
#include "UsagePing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
struct Plugin
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioProcessor> ()> make;
};

const Plugin kPlugins[] = {
    {"Receiver II", [] { return std::make_unique<QuorrinReceiverAudioProcessor> (receiver2::edition ()); }},
    {"Receiver", [] { return std::make_unique<QuorrinReceiverAudioProcessor> (receiver1::edition ()); }},
    {"Send II", [] { return std::make_unique<QuorrinSendAudioProcessor> (send2::edition ()); }},
    {"Send", [] { return std::make_unique<QuorrinSendAudioProcessor> (send1::edition ()); }},
};
} // namespace

TEST (ParameterText, EveryParameterOfEveryPlugInReadsTypedTextToAFiniteValueInItsRange)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UsagePing::pingSent.store (true); // no usage ping from a test

    for (const auto& plugin : kPlugins)
    {
        SCOPED_TRACE (plugin.name);
        const OwnSharedObjects objects;
        const auto processor = plugin.make ();
        int floats = 0;
        for (auto* p : processor->getParameters ())
        {
            auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*p);
            const auto id = parameter.getParameterID ();
            // A float parameter that reads text by another rule is the fault this test is for.
            auto* typed = dynamic_cast<TypedFloatParameter*> (&parameter);
            if (dynamic_cast<juce::AudioParameterFloat*> (&parameter) != nullptr)
            {
                ASSERT_NE (typed, nullptr) << id;
                ++floats;
            }
            for (const auto& row : typed_text::kRows)
            {
                const float before = typed_text::startingValue (parameter);
                parameter.setValueNotifyingHost (parameter.convertTo0to1 (before));
                const float normalised = parameter.getValueForText (row.text);
                ASSERT_TRUE (std::isfinite (normalised)) << id << " \"" << row.text << '"';
                EXPECT_GE (normalised, 0.0f) << id << " \"" << row.text << '"';
                EXPECT_LE (normalised, 1.0f) << id << " \"" << row.text << '"';

                // As a host sets what its field read.
                parameter.setValueNotifyingHost (normalised);
                const float after = typed_text::realValue (parameter);
                EXPECT_TRUE (std::isfinite (after)) << id << " \"" << row.text << '"';
                if (typed != nullptr)
                {
                    const auto reads = typed->getUnit () == TypedValueText::Unit::hertz
                                           ? typed_text::Reads::hertz
                                           : typed_text::Reads::number;
                    EXPECT_FLOAT_EQ (after,
                                     typed_text::expectedValue (outcomeIn (row, reads), parameter, before))
                        << id << " \"" << row.text << '"';
                }
            }
        }
        EXPECT_GT (floats, 0);
    }
}
