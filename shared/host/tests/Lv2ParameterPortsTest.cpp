#include "Lv2ParameterPorts.h"
#include "AllocationCounter.h"
#include "BareAudioProcessor.h"

#include <gtest/gtest.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kUri = "urn:test:plugin";

/** Stereo in and out, as the plug-ins: JUCE's client then numbers the parameters' ports
    from 9. A switch, a choice and a continuous value. */
struct StereoProcessor : BareAudioProcessor
{
    StereoProcessor ()
        : BareAudioProcessor ()
    {
        setPlayConfigDetails (2, 2, 48000.0, 512);
        addParameter (on = new juce::AudioParameterBool ({"on", 1}, "On", false));
        addParameter (choice =
                          new juce::AudioParameterChoice ({"choice", 1}, "Choice", {"a", "b", "c", "d"}, 0));
        addParameter (
            level = new juce::AudioParameterFloat ({"level", 1}, "Level", {0.0f, 100.0f, 0.0f, 0.5f}, 40.0f));
    }

    juce::AudioParameterBool* on = nullptr;
    juce::AudioParameterChoice* choice = nullptr;
    juce::AudioParameterFloat* level = nullptr;
};

/** The host's URI map. */
struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size () + 1).first->second;
    }
    LV2_URID operator() (const std::string& uri) { return map (this, uri.c_str ()); }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature{this, map};
};

/** What the host finds in a "finalize" message. */
struct Finalize
{
    std::int32_t port;
    float value;
};

/** The host's ports around a Lv2ParameterPorts: three control values and an output sequence. */
struct Host
{
    explicit Host (StereoProcessor& p)
        : processor (p)
        , ports (p, urids.feature, kUri)
    {
        for (std::uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE (ports.connect (first + i, &values[i]));
        values[0] = 0.0f; // the defaults the description declares
        values[1] = 0.0f;
        values[2] = 40.0f;
    }

    /** A block: the host's values in, the plug-in's own changes made while it "runs", what
        JUCE's client writes (a patch:Set for each parameter unless told not to, and a state
        change) within capacity, the output out. */
    void block (const std::function<void ()>& pluginRuns = {}, std::uint32_t capacity = sizeof (buffer),
                bool patchSets = true)
    {
        ports.beforeRun ();
        lv2_atom_forge_init (&forge, &urids.feature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer), capacity);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        if (pluginRuns)
            pluginRuns ();
        for (auto* parameter : processor.getParameters ())
        {
            if (!patchSets)
                break;
            lv2_atom_forge_frame_time (&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, urids (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids (LV2_PATCH__property));
            const auto id = static_cast<juce::RangedAudioParameter*> (parameter)->getParameterID ();
            lv2_atom_forge_urid (&forge, urids (std::string (kUri) + ":" + id.toStdString ()));
            lv2_atom_forge_key (&forge, urids (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame changed;
        lv2_atom_forge_object (&forge, &changed, 0, urids (LV2_STATE__StateChanged));
        lv2_atom_forge_pop (&forge, &changed);
        lv2_atom_forge_pop (&forge, &sequence);
        ports.afterRun (output (), capacity);
    }

    LV2_Atom_Sequence* output () { return reinterpret_cast<LV2_Atom_Sequence*> (buffer); }

    /** The output's events: finalize messages, and the types of the others. */
    std::vector<Finalize> finalized (std::vector<LV2_URID>* others = nullptr)
    {
        std::vector<Finalize> result;
        LV2_ATOM_SEQUENCE_FOREACH (output (), event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != urids ("http://ardour.org/lv2/automate#finalize"))
            {
                if (others != nullptr)
                    others->push_back (object->body.otype);
                continue;
            }
            const LV2_Atom* port = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, urids ("http://ardour.org/lv2/automate#parameter"), &port,
                                 urids ("http://ardour.org/lv2/automate#value"), &value, 0);
            EXPECT_TRUE (port != nullptr && port->type == urids (LV2_ATOM__Int));
            EXPECT_TRUE (value != nullptr && value->type == urids (LV2_ATOM__Float));
            if (port != nullptr && value != nullptr)
                result.push_back ({reinterpret_cast<const LV2_Atom_Int*> (port)->body,
                                   reinterpret_cast<const LV2_Atom_Float*> (value)->body});
        }
        return result;
    }

    StereoProcessor& processor;
    UridMap urids;
    Lv2ParameterPorts ports;
    const std::uint32_t first = 9;
    float values[3] = {};
    LV2_Atom_Forge forge{};
    alignas (8) std::uint64_t buffer[512] = {};
};
} // namespace

TEST (Lv2ParameterPorts, FollowJucesPortsInTheProcessorsOrder)
{
    StereoProcessor processor;
    EXPECT_EQ (Lv2ParameterPorts::firstParameterPort (processor), 9u);
    EXPECT_EQ (Lv2ParameterPorts::atomOutputPort (processor), 5u);
    UridMap urids;
    Lv2ParameterPorts ports (processor, urids.feature, kUri);
    EXPECT_EQ (ports.numPorts (), 3u);
    float value = 0.0f;
    for (std::uint32_t port : {0u, 4u, 5u, 8u, 12u, 100u})
        EXPECT_FALSE (ports.connect (port, &value)) << "port " << port << " is JUCE's or none";
}

TEST (Lv2ParameterPorts, AHostsValueReachesItsParameterOnlyWhenThePortMoves)
{
    StereoProcessor processor;
    // Values the plug-in took for itself (a restore, its instance number) before the host ran it.
    *processor.choice = 2;
    *processor.level = 75.0f;
    Host host (processor);

    host.block ();
    EXPECT_EQ (processor.choice->getIndex (), 2)
        << "ports on their declared defaults are no word from the host";
    EXPECT_FLOAT_EQ (processor.level->get (), 75.0f);

    struct Row
    {
        const char* what;
        int port;
        float written;
        float on, choice, level; // the plug-in's values after the block
    };
    const Row rows[] = {
        {"the host sets the switch", 0, 1.0f, 1.0f, 2.0f, 75.0f},
        {"a choice, in its own units", 1, 3.0f, 1.0f, 3.0f, 75.0f},
        {"a value between the choices' steps", 1, 0.6f, 1.0f, 1.0f, 75.0f},
        {"a continuous value", 2, 12.5f, 1.0f, 1.0f, 12.5f},
        {"above the range: its end", 2, 250.0f, 1.0f, 1.0f, 100.0f},
        {"not a number: left out", 2, std::numeric_limits<float>::quiet_NaN (), 1.0f, 1.0f, 100.0f},
        {"infinite: left out", 0, -std::numeric_limits<float>::infinity (), 1.0f, 1.0f, 100.0f},
        {"below the range: its start", 2, -3.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& row : rows)
    {
        host.values[row.port] = row.written;
        host.block ();
        EXPECT_EQ (processor.on->get () ? 1.0f : 0.0f, row.on) << row.what;
        EXPECT_EQ ((float) processor.choice->getIndex (), row.choice) << row.what;
        EXPECT_FLOAT_EQ (processor.level->get (), row.level) << row.what;
    }

    // The plug-in changes a value itself; the host's port stays where it was and does not undo it.
    *processor.level = 33.0f;
    for (int i = 0; i < 3; ++i)
        host.block ();
    EXPECT_FLOAT_EQ (processor.level->get (), 33.0f);
}

TEST (Lv2ParameterPorts, TheValuesAHostDoesNotHoldGoOutOnceAsArdoursFinalizeMessages)
{
    StereoProcessor processor;
    *processor.choice = 2; // an instance number the plug-in took
    Host host (processor);

    std::vector<LV2_URID> others;
    host.block ();
    auto told = host.finalized (&others);
    ASSERT_EQ (told.size (), 1u);
    EXPECT_EQ (told[0].port, 10);
    EXPECT_EQ (told[0].value, 2.0f);
    EXPECT_EQ (others, std::vector<LV2_URID>{host.urids (LV2_STATE__StateChanged)})
        << "the parameters' patch:Set messages are gone, the other messages stay";

    host.block ();
    EXPECT_TRUE (host.finalized ().empty ()) << "told once";

    // Changes the plug-in makes itself (its editor, settings sync), while it runs a block.
    host.block (
        [&]
        {
            *processor.on = true;
            *processor.level = 61.5f;
        });
    told = host.finalized ();
    ASSERT_EQ (told.size (), 2u);
    EXPECT_EQ (told[0].port, 9);
    EXPECT_EQ (told[0].value, 1.0f);
    EXPECT_EQ (told[1].port, 11);
    EXPECT_FLOAT_EQ (told[1].value, 61.5f);

    // A value the host sets is its own: nothing goes back, unless the plug-in holds another
    // one (a choice between steps lands on a step).
    host.values[2] = 20.0f;
    host.block ();
    EXPECT_TRUE (host.finalized ().empty ());
    host.values[1] = 1.4f;
    host.block ();
    told = host.finalized ();
    ASSERT_EQ (told.size (), 1u);
    EXPECT_EQ (told[0].value, 1.0f);
    host.values[1] = 1.0f; // the host takes it, and hears nothing more
    host.block ();
    EXPECT_TRUE (host.finalized ().empty ());
}

TEST (Lv2ParameterPorts, AValueNoPortCanHoldIsNeverToldAndTheNextOneIsToldOnce)
{
    StereoProcessor processor;
    Host host (processor);
    host.block ();
    ASSERT_TRUE (host.finalized ().empty ());

    // However a parameter came to hold it, a port cannot: telling it would go on every block.
    auto& level = static_cast<juce::AudioProcessorParameter&> (*processor.level);
    host.block ([&] { level.setValue (std::numeric_limits<float>::quiet_NaN ()); });
    ASSERT_TRUE (std::isnan (processor.level->get ()));
    EXPECT_TRUE (host.finalized ().empty ());
    for (int i = 0; i < 3; ++i)
    {
        host.block ();
        EXPECT_TRUE (host.finalized ().empty ()) << "block " << i;
    }

    host.block ([&] { *processor.level = 25.0f; });
    auto told = host.finalized ();
    ASSERT_EQ (told.size (), 1u);
    EXPECT_EQ (told[0].port, 11);
    EXPECT_FLOAT_EQ (told[0].value, 25.0f);
    host.block ();
    EXPECT_TRUE (host.finalized ().empty ());
}

TEST (Lv2ParameterPorts, AFullOutputKeepsTheRestForTheNextBlocks)
{
    StereoProcessor processor;
    Host host (processor);
    host.block ();

    // Room for the sequence's header, the state change and one message of 72 bytes.
    const auto capacity = (std::uint32_t) (sizeof (LV2_Atom_Sequence) + 24 + 72 + 8);
    *processor.on = true;
    *processor.choice = 3;
    host.block ({}, capacity, false);
    auto told = host.finalized ();
    ASSERT_EQ (told.size (), 1u);
    EXPECT_EQ (told[0].port, 9);
    EXPECT_LE (sizeof (LV2_Atom) + host.output ()->atom.size, capacity);

    host.block ({}, capacity, false);
    told = host.finalized ();
    ASSERT_EQ (told.size (), 1u);
    EXPECT_EQ (told[0].port, 10);
    EXPECT_EQ (told[0].value, 3.0f);
}

TEST (Lv2ParameterPorts, ABlockNeitherAllocatesNorMindsADamagedOutput)
{
    StereoProcessor processor;
    Host host (processor);
    host.block ();

    AllocationCounter counter;
    host.values[2] = 80.0f;
    host.ports.beforeRun ();
    *processor.choice = 1;
    host.ports.afterRun (host.output (), sizeof (host.buffer));
    // Damaged or missing output: left alone.
    host.output ()->atom.size = 1u << 30;
    host.ports.afterRun (host.output (), sizeof (host.buffer));
    host.ports.afterRun (nullptr, 0);
    EXPECT_EQ (counter.count (), 0);
    EXPECT_FLOAT_EQ (processor.level->get (), 80.0f);
}

TEST (Lv2ParameterPorts, TheEntryPointTakesTheProcessorMadeOnItsThreadOnce)
{
    StereoProcessor made;
    EXPECT_EQ (Lv2ParameterPorts::noteCreated (&made), &made);
    EXPECT_EQ (Lv2ParameterPorts::takeCreated (), &made);
    EXPECT_EQ (Lv2ParameterPorts::takeCreated (), nullptr);

    Lv2ParameterPorts::noteCreated (&made);
    std::thread other ([] { EXPECT_EQ (Lv2ParameterPorts::takeCreated (), nullptr); });
    other.join ();
    EXPECT_EQ (Lv2ParameterPorts::takeCreated (), &made);
}

namespace
{
/** A host's state store: what was stored under each key. */
struct StoredState
{
    static LV2_State_Status store (LV2_State_Handle handle, std::uint32_t key, const void* value,
                                   std::size_t size, std::uint32_t type, std::uint32_t)
    {
        auto& self = *static_cast<StoredState*> (handle);
        self.values[key] = {std::string (static_cast<const char*> (value), size), type};
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                                 std::uint32_t* type, std::uint32_t* flags)
    {
        auto& self = *static_cast<StoredState*> (handle);
        const auto it = self.values.find (key);
        if (it == self.values.end ())
            return nullptr;
        *size = it->second.first.size ();
        *type = it->second.second;
        *flags = 0;
        return it->second.first.data ();
    }

    std::map<std::uint32_t, std::pair<std::string, std::uint32_t>> values;
};
} // namespace

TEST (Lv2ParameterPorts, ARestoredPluginTakesWhatTheHostSetAfterItsLastBlockAndKeepsWhatItSetItself)
{
    // The host sets the level and the switch; the plug-in runs and then changes the choice
    // itself; the host sets the level back to its default without running another block and
    // saves (its ports, and the plug-in's state, which still holds the level of the last block).
    StoredState saved;
    {
        StereoProcessor processor;
        Host host (processor);
        host.values[0] = 1.0f;
        host.values[2] = 70.0f;
        host.block ();
        *processor.choice = 3;
        host.values[2] = 40.0f;
        EXPECT_EQ (host.ports.save (StoredState::store, &saved), LV2_STATE_SUCCESS);
    }

    // A new instance with that state (as hosts re-create a plug-in for a new sample rate):
    // the plug-in's state restored, then the host's ports.
    StereoProcessor processor;
    *processor.on = true;
    *processor.choice = 3;
    *processor.level = 70.0f;
    Host host (processor);
    host.ports.restore (StoredState::retrieve, &saved);
    host.values[0] = 1.0f;
    host.values[1] = 0.0f; // the host never heard of the plug-in's own choice
    host.values[2] = 40.0f;
    host.block ();
    EXPECT_FLOAT_EQ (processor.level->get (), 40.0f) << "the host's last word";
    EXPECT_EQ (processor.choice->getIndex (), 3) << "the plug-in's own, newer than the host's port";
    EXPECT_TRUE (processor.on->get ());
}

TEST (Lv2ParameterPorts, StoredPortValuesTakeOnlyWholeFiniteNumbersOfKnownPorts)
{
    StereoProcessor processor;
    *processor.level = 70.0f;
    Host host (processor);
    StoredState state;
    using namespace std::string_literals;
    const auto text = "level=nan level=1e99 bogus=3 level level= level=12abc \xff\xfe=1 choice=2 level=5,5 "
                      "level==7\0level=8"s;
    state.values[host.urids (std::string (kUri) + "#portValues")] = {text, host.urids (LV2_ATOM__String)};
    host.ports.restore (StoredState::retrieve, &state);

    // The host's ports: the default level (no word), the stored choice (no word either).
    host.values[1] = 2.0f;
    host.block ();
    EXPECT_FLOAT_EQ (processor.level->get (), 70.0f);
    EXPECT_EQ (processor.choice->getIndex (), 0);

    // Not a string, or nothing stored: nothing taken.
    state.values.begin ()->second.second = host.urids (LV2_ATOM__Int);
    host.ports.restore (StoredState::retrieve, &state);
    state.values.clear ();
    host.ports.restore (StoredState::retrieve, &state);
    host.block ();
    EXPECT_FLOAT_EQ (processor.level->get (), 70.0f);
}

TEST (Lv2ParameterPorts, AHostMaySaveWhileBlocksRun)
{
    // LV2 lets a host save on another thread while it runs blocks.
    StereoProcessor processor;
    Host host (processor);
    std::atomic<bool> stop{false};
    std::thread saving (
        [&]
        {
            StoredState state;
            while (!stop.load ())
                EXPECT_EQ (host.ports.save (StoredState::store, &state), LV2_STATE_SUCCESS);
        });
    for (int b = 0; b < 2000; ++b)
    {
        host.values[2] = (float) (b % 100);
        host.block ();
    }
    stop.store (true);
    saving.join ();
    EXPECT_FLOAT_EQ (processor.level->get (), 99.0f);
}
