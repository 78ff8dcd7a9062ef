// The files in stored/ were written by the plug-ins as built before the engine code moved into
// shared folders and the saved states got one codec. They stand for what users' hosts and
// preset folders already hold, so they must never be regenerated. When this test fails, the
// change broke users' sessions or presets: mend the code, not the files or the table.
//
// Each case loads one file into a fresh processor as a host (saved state) or the editor
// (preset file) would, and compares every parameter with the table bit for bit: the
// normalised value the host sees and the real value the processor works with.

#include "OwnSharedObjects.h"
#include "PresetFileStore.h"
#include "QuorrinReceiverAudioProcessor.h"
#include "QuorrinSendAudioProcessor.h"
#include "Receiver1Edition.h"
#include "Receiver2Edition.h"
#include "SendFirstEdition.h"
#include "SendIIEdition.h"
#include "UsagePing.h"
#include "receiver1/editor/QuorrinReceiverProcessorEditor.h"
#include "receiver2/editor/QuorrinReceiverProcessorEditor.h"
#include "send2/editor/QuorrinSendProcessorEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <vector>

namespace
{
enum class Plugin
{
    receiverII,
    receiverI,
    sendII,
    sendI
};

struct Expected
{
    const char* id;
    float normalised; // getValue ()
    float real;       // convertFrom0to1 (getValue ())
};

struct Case
{
    const char* file; // in stored/: a saved state (.state) or a preset file (.preset)
    Plugin plugin;
    int lookaheadMs;              // the Sends' lookahead after loading; -1 for the Receivers
    std::vector<Expected> values; // every parameter of the plug-in, in host order
};

// What the build before the restructuring read back from each file. The states were saved as a
// host saves them, by instances prepared at 48 kHz that had played a block, the Sends with a
// lookahead they had adopted (500 and 100 ms). They give back exactly what was set before
// saving; continuous values had been snapped to their parameter's step when they were set. A preset sets only
// its own parameters, so the others keep a fresh instance's values: the defaults, and "receiver" or "bus" at
// the first number on the machine (index 0), which every case gets from shared objects of its own.
const Case kCases[] = {
    {"QuorrinReceiver_II.state",
     Plugin::receiverII,
     -1,
     {
         {"receiver", 0x1.555556p-1f, 0x1p+1f},           // 2
         {"sync_enabled", 0x1p+0f, 0x1p+0f},              // 1
         {"attack", 0x1.7d5a8cp-2f, 0x1.1ep+7f},          // 143
         {"release", 0x1.3a8d26p-1f, 0x1.89p+9f},         // 786
         {"amount", 0x1.261f22p-2f, 0x1.a66666p+1f},      // 3.3
         {"threshold", 0x1.ab3c7cp-1f, -0x1.cp+2f},       // -7
         {"bypass", 0x1p+0f, 0x1p+0f},                    // 1
         {"lookahead", 0x1.333334p-1f, 0x1.8p+1f},        // 3
         {"eq_carve", 0x1p+0f, 0x1p+0f},                  // 1
         {"meter_source", 0x1p+0f, 0x1p+0f},              // 1
         {"carve_freq", 0x1.c9f6f8p-2f, 0x1.dbp+10f},     // 1900
         {"carve_depth", 0x1.0fddd8p-1f, 0x1.a66666p+3f}, // 13.2
         {"carve_width", 0x1.87d686p-3f, 0x1.666668p-2f}, // 0.35
     }},
    {"QuorrinReceiver.state",
     Plugin::receiverI,
     -1,
     {
         {"receiver", 0x1.555556p-2f, 0x1p+0f},      // 1
         {"sync_enabled", 0x1p+0f, 0x1p+0f},         // 1
         {"attack", 0x1.a604cep-2f, 0x1.5cp+7f},     // 174
         {"release", 0x1.7a611ep-1f, 0x1.16cp+10f},  // 1115
         {"amount", 0x1.1d11cep-1f, 0x1.8ccccep+3f}, // 12.4
         {"threshold", 0x1.5932d4p-1f, -0x1.cp+3f},  // -14
         {"bypass", 0x1p+0f, 0x1p+0f},               // 1
         {"lookahead", 0x1p+0f, 0x1.4p+2f},          // 5
     }},
    {"QuorrinSend_II.state",
     Plugin::sendII,
     500,
     {
         {"bus", 0x1.555556p-1f, 0x1p+1f},                   // 2
         {"gate", 0x1.7764acp-2f, -0x1.1p+5f},               // -34
         {"compEnabled", 0x1p+0f, 0x1p+0f},                  // 1
         {"eqEnabled", 0x1p+0f, 0x1p+0f},                    // 1
         {"compressorFirst", 0x0p+0f, 0x0p+0f},              // 0
         {"preProcess", 0x1p+0f, 0x1p+0f},                   // 1
         {"sendBypass", 0x1p+0f, 0x1p+0f},                   // 1
         {"compThreshold", 0x1.3ae148p-1f, 0x1.ecp+5f},      // 61.5
         {"compMakeup", 0x1.24fa5p-2f, -0x1.ecccccp+2f},     // -7.7
         {"compLimit", 0x1p+0f, 0x1p+0f},                    // 1
         {"lowShelfFreq", 0x1.a5c00ap-1f, 0x1.3b999ap+8f},   // 315.6
         {"lowShelfGain", 0x1.c9f4ap-2f, -0x1.e6666p+0f},    // -1.9
         {"peakFreq", 0x1.0fd046p-1f, 0x1.1e4p+10f},         // 1145
         {"peakGain", 0x1.6eeefp-1f, 0x1.f33338p+2f},        // 7.800001
         {"peakQ", 0x1.8becep-3f, 0x1.e147aep-2f},           // 0.47
         {"highShelfFreq", 0x1.5100a2p-1f, 0x1.651p+12f},    // 5713
         {"highShelfGain", 0x1.cccccep-3f, -0x1.3cccccp+3f}, // -9.9
     }},
    {"QuorrinSend.state",
     Plugin::sendI,
     100,
     {
         {"bus", 0x1p+0f, 0x1.8p+1f},          // 3
         {"gate", 0x1.abf3f4p-2f, -0x1.fp+4f}, // -31
     }},
    {"QuorrinReceiver_II.preset",
     Plugin::receiverII,
     -1,
     {
         {"receiver", 0x0p+0f, 0x0p+0f},                  // 0
         {"sync_enabled", 0x0p+0f, 0x0p+0f},              // 0
         {"attack", 0x1.298734p-1f, 0x1.55p+8f},          // 341
         {"release", 0x1.f9ecccp-3f, 0x1.52p+7f},         // 169
         {"amount", 0x1.6cbe6ep-1f, 0x1.44cccep+4f},      // 20.3
         {"threshold", 0x1.550388p-2f, -0x1.ep+4f},       // -30
         {"bypass", 0x0p+0f, 0x0p+0f},                    // 0
         {"lookahead", 0x1.99999ap-1f, 0x1p+2f},          // 4
         {"eq_carve", 0x1p+0f, 0x1p+0f},                  // 1
         {"meter_source", 0x0p+0f, 0x0p+0f},              // 0
         {"carve_freq", 0x1.5f343ap-1f, 0x1.57cp+11f},    // 2750
         {"carve_depth", 0x1.4019bap-3f, 0x1.e66666p+0f}, // 1.9
         {"carve_width", 0x1.9affe2p-1f, 0x1.6f5c28p+1f}, // 2.87
     }},
    {"QuorrinReceiver.preset",
     Plugin::receiverI,
     -1,
     {
         {"receiver", 0x0p+0f, 0x0p+0f},             // 0
         {"sync_enabled", 0x0p+0f, 0x0p+0f},         // 0
         {"attack", 0x1.0f9ad4p-2f, 0x1.2cp+6f},     // 75
         {"release", 0x1.e9b8f8p-2f, 0x1.fp+8f},     // 496
         {"amount", 0x1.aa11a4p-1f, 0x1.bb3334p+4f}, // 27.7
         {"threshold", 0x1.28dea6p-3f, -0x1.4p+5f},  // -40
         {"bypass", 0x0p+0f, 0x0p+0f},               // 0
         {"lookahead", 0x1.99999ap-2f, 0x1p+1f},     // 2
     }},
    // Both editions share the preset folder: the first edition takes the five values it has.
    {"QuorrinReceiver_II.preset",
     Plugin::receiverI,
     -1,
     {
         {"receiver", 0x0p+0f, 0x0p+0f},             // 0
         {"sync_enabled", 0x0p+0f, 0x0p+0f},         // 0
         {"attack", 0x1.298734p-1f, 0x1.55p+8f},     // 341
         {"release", 0x1.f9ecccp-3f, 0x1.52p+7f},    // 169
         {"amount", 0x1.6cbe6ep-1f, 0x1.44cccep+4f}, // 20.3
         {"threshold", 0x1.550388p-2f, -0x1.ep+4f},  // -30
         {"bypass", 0x0p+0f, 0x0p+0f},               // 0
         {"lookahead", 0x1.99999ap-1f, 0x1p+2f},     // 4
     }},
    // The carve values, absent from a first-edition preset, keep their defaults.
    {"QuorrinReceiver.preset",
     Plugin::receiverII,
     -1,
     {
         {"receiver", 0x0p+0f, 0x0p+0f},                 // 0
         {"sync_enabled", 0x0p+0f, 0x0p+0f},             // 0
         {"attack", 0x1.0f9ad4p-2f, 0x1.2cp+6f},         // 75
         {"release", 0x1.e9b8f8p-2f, 0x1.fp+8f},         // 496
         {"amount", 0x1.aa11a4p-1f, 0x1.bb3334p+4f},     // 27.7
         {"threshold", 0x1.28dea6p-3f, -0x1.4p+5f},      // -40
         {"bypass", 0x0p+0f, 0x0p+0f},                   // 0
         {"lookahead", 0x1.99999ap-2f, 0x1p+1f},         // 2
         {"eq_carve", 0x0p+0f, 0x0p+0f},                 // 0
         {"meter_source", 0x0p+0f, 0x0p+0f},             // 0
         {"carve_freq", 0x1p-1f, 0x1.f4p+10f},           // 2000
         {"carve_depth", 0x1p-1f, 0x1.8p+3f},            // 12
         {"carve_width", 0x1.a1a43p-2f, 0x1.666666p-1f}, // 0.7
     }},
    // A preset holds no lookahead.
    {"QuorrinSend_II.preset",
     Plugin::sendII,
     0,
     {
         {"bus", 0x0p+0f, 0x0p+0f},                         // 0
         {"gate", 0x0p+0f, -0x1.ep+5f},                     // -60
         {"compEnabled", 0x1p+0f, 0x1p+0f},                 // 1
         {"eqEnabled", 0x1p+0f, 0x1p+0f},                   // 1
         {"compressorFirst", 0x0p+0f, 0x0p+0f},             // 0
         {"preProcess", 0x0p+0f, 0x0p+0f},                  // 0
         {"sendBypass", 0x0p+0f, 0x0p+0f},                  // 0
         {"compThreshold", 0x1.0f5c28p-2f, 0x1.a8p+4f},     // 26.5
         {"compMakeup", 0x1.7a4fa6p-1f, 0x1.133334p+3f},    // 8.6
         {"compLimit", 0x1p+0f, 0x1p+0f},                   // 1
         {"lowShelfFreq", 0x1.1cd518p-1f, 0x1.05999ap+7f},  // 130.8
         {"lowShelfGain", 0x1.333332p-3f, -0x1.933334p+3f}, // -12.6
         {"peakFreq", 0x1.911b4ap-2f, 0x1.0f8p+9f},         // 543
         {"peakGain", 0x1.ba4fa6p-1f, 0x1.a33334p+3f},      // 13.1
         {"peakQ", 0x1.5809acp-1f, 0x1.247aep+2f},          // 4.57
         {"highShelfFreq", 0x1.e895acp-3f, 0x1.22p+10f},    // 1160
         {"highShelfGain", 0x1.31c71cp-1f, 0x1.cp+1f},      // 3.5
     }},
};

/** A fresh processor of the plug-in, its parameter tree and the layout its editor's presets use. */
struct Instance
{
    explicit Instance (Plugin plugin)
    {
        switch (plugin)
        {
            case Plugin::receiverII:
                receiver = std::make_unique<QuorrinReceiverAudioProcessor> (receiver2::edition ());
                presetLayout = QuorrinReceiverProcessorEditor::presetLayout ();
                break;
            case Plugin::receiverI:
                receiver = std::make_unique<QuorrinReceiverAudioProcessor> (receiver1::edition ());
                presetLayout = receiver1::QuorrinReceiverProcessorEditor::presetLayout ();
                break;
            case Plugin::sendII:
                send = std::make_unique<QuorrinSendAudioProcessor> (send2::edition ());
                presetLayout = {QuorrinSendProcessorEditor::kPresetFolder,
                                QuorrinSendProcessorEditor::presetParamIds (), "PARAMETERS"};
                break;
            case Plugin::sendI:
                send = std::make_unique<QuorrinSendAudioProcessor> (send1::edition ());
                break;
        }
    }

    juce::AudioProcessor& processor ()
    {
        if (receiver != nullptr)
            return *receiver;
        return *send;
    }
    juce::AudioProcessorValueTreeState& apvts ()
    {
        return receiver != nullptr ? receiver->apvts : send->apvts;
    }
    int lookaheadMs () const { return send != nullptr ? send->lookaheadMs.load () : -1; }

    std::unique_ptr<QuorrinReceiverAudioProcessor> receiver;
    std::unique_ptr<QuorrinSendAudioProcessor> send;
    PresetFileStore::Layout presetLayout;
};

const juce::File storedFolder{QUORRIN_STORED_STATE_DIR};

/** Loads the file as a host restores a session or the editor applies a preset. */
void load (Instance& instance, const juce::File& file)
{
    if (file.hasFileExtension (".preset"))
    {
        // The store writes nothing here: loading reads only the file it is given.
        PresetFileStore store (instance.apvts (), instance.presetLayout, storedFolder);
        ASSERT_TRUE (store.loadFile (file));
        return;
    }
    juce::MemoryBlock block;
    ASSERT_TRUE (file.loadFileAsData (block));
    instance.processor ().setStateInformation (block.getData (), (int) block.getSize ());
}

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::string hex (float value)
{
    std::ostringstream text;
    text << std::hexfloat << value;
    return text.str ();
}
} // namespace

TEST (StoredState, EveryFileWrittenBeforeLoadsToTheSameParametersBitForBit)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UsagePing::pingSent.store (true); // no usage ping from a test

    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.file);
        const OwnSharedObjects objects; // a fresh instance takes the first number, meets no old record
        Instance instance (c.plugin);
        load (instance, storedFolder.getChildFile (c.file));

        const auto& parameters = instance.processor ().getParameters ();
        EXPECT_EQ ((size_t) parameters.size (), c.values.size ()) << "a parameter was added or dropped";
        for (auto* parameter : parameters)
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_NE (ranged, nullptr);
            const auto id = ranged->getParameterID ();
            const auto expected = std::find_if (c.values.begin (), c.values.end (),
                                                [&] (const Expected& e) { return id == e.id; });
            if (expected == c.values.end ())
            {
                ADD_FAILURE () << id << " is not in the table";
                continue;
            }
            const float normalised = ranged->getValue ();
            const float real = ranged->convertFrom0to1 (normalised);
            EXPECT_EQ (bitsOf (normalised), bitsOf (expected->normalised))
                << id << ": normalised " << hex (normalised) << ", expected " << hex (expected->normalised);
            EXPECT_EQ (bitsOf (real), bitsOf (expected->real))
                << id << ": real " << hex (real) << ", expected " << hex (expected->real);
        }
        EXPECT_EQ (instance.lookaheadMs (), c.lookaheadMs) << "the saved lookahead";
    }
}

TEST (StoredState, EverySavedStateSavesBackToTheSameBytes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    UsagePing::pingSent.store (true); // no usage ping from a test

    for (const auto& c : kCases)
    {
        const auto file = storedFolder.getChildFile (c.file);
        if (!file.hasFileExtension (".state"))
            continue;

        SCOPED_TRACE (c.file);
        const OwnSharedObjects objects;
        Instance instance (c.plugin);
        load (instance, file);

        juce::MemoryBlock stored, saved;
        ASSERT_TRUE (file.loadFileAsData (stored));
        instance.processor ().getStateInformation (saved);
        EXPECT_EQ (saved, stored);
    }
}
