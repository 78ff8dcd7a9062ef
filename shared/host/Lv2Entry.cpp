// The LV2 entry points of every Quorrin bundle: JUCE's own plug-in and UI descriptors (its
// client's entry points are renamed juce_lv2_descriptor and juce_lv2ui_descriptor when it is
// compiled), around which the parameters become control ports (Lv2ParameterPorts) and a
// stored state is checked before JUCE decodes it (Lv2StateRestoreGuard).
//
// The host holds an instance of ours, which holds JUCE's: every call that takes the instance
// hands JUCE its own, and so does the UI's instance access (JUCE's editor reaches into it).
#undef lv2_descriptor
#undef lv2ui_descriptor

#include "Lv2ParameterPorts.h"
#include "Lv2StateRestoreGuard.h"

#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* juce_lv2ui_descriptor (uint32_t index);

namespace
{
// Filled in by lv2_descriptor on its first call for index 0, before a host can reach the callbacks
// below, which read it without a lock.
const LV2_Descriptor* client = nullptr;
const LV2_State_Interface* clientState = nullptr;
const LV2UI_Descriptor* clientUi = nullptr;
LV2_Descriptor descriptor{};
LV2_State_Interface stateInterface{};
LV2UI_Descriptor uiDescriptor{};

// What the host's LV2_Handle points to. parameters stays null when the client made no noted
// processor or the host gave no URID map, and the calls below then go to JUCE's instance without
// the parameter ports.
struct Instance
{
    LV2_Handle client = nullptr;
    std::unique_ptr<Lv2ParameterPorts> parameters;
    uint32_t outputPort = std::numeric_limits<uint32_t>::max ();
    LV2_Atom_Sequence* output = nullptr;
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

LV2_Handle instantiate (const LV2_Descriptor*, double rate, const char* bundle,
                        const LV2_Feature* const* features)
{
    // Empties this thread's slot first, so that the second take yields a processor made during
    // this instantiation or null, not one left from an earlier creation.
    Lv2ParameterPorts::takeCreated ();
    LV2_Handle inner = client->instantiate (client, rate, bundle, features);
    auto* processor = Lv2ParameterPorts::takeCreated ();
    if (inner == nullptr)
        return nullptr;

    // An exception must not cross the C interface into the host. On failure the host gets null and
    // so has no handle to clean up, which is why JUCE's instance is released here.
    try
    {
        auto instance = std::make_unique<Instance> ();
        instance->client = inner;
        const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
        if (processor != nullptr && map != nullptr)
        {
            instance->parameters = std::make_unique<Lv2ParameterPorts> (*processor, *map, client->URI);
            instance->outputPort = Lv2ParameterPorts::atomOutputPort (*processor);
        }
        return instance.release ();
    }
    catch (...)
    {
        client->cleanup (inner);
        return nullptr;
    }
}

void connectPort (LV2_Handle handle, uint32_t port, void* data)
{
    auto& instance = instanceOf (handle);
    // JUCE's client knows nothing of the added ports, so an index that connect claims must not be
    // passed on.
    if (instance.parameters != nullptr && instance.parameters->connect (port, data))
        return;
    // The atom output is noted as well as forwarded: JUCE writes its events there and afterRun
    // edits them in place.
    if (port == instance.outputPort)
        instance.output = static_cast<LV2_Atom_Sequence*> (data);
    client->connect_port (instance.client, port, data);
}

void activate (LV2_Handle handle)
{
    if (client->activate != nullptr)
        client->activate (instanceOf (handle).client);
}

void run (LV2_Handle handle, uint32_t samples)
{
    auto& instance = instanceOf (handle);
    if (instance.parameters != nullptr)
        instance.parameters->beforeRun ();
    // The host gives an output sequence its room as its size.
    const uint32_t capacity = instance.output != nullptr ? instance.output->atom.size : 0;
    // JUCE overwrites the size with that of the events it writes, so the capacity has to be read
    // before this call. The host's changes are already in the parameters by now, and afterRun
    // compares what the run left.
    client->run (instance.client, samples);
    if (instance.parameters != nullptr)
        instance.parameters->afterRun (instance.output, capacity);
}

void deactivate (LV2_Handle handle)
{
    if (client->deactivate != nullptr)
        client->deactivate (instanceOf (handle).client);
}

void cleanup (LV2_Handle handle)
{
    // Takes the instance back from the host and frees it when the function ends, after JUCE's part
    // is gone.
    std::unique_ptr<Instance> instance (&instanceOf (handle));
    client->cleanup (instance->client);
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                            uint32_t flags, const LV2_Feature* const* features)
{
    auto& instance = instanceOf (handle);
    const auto status = clientState->save (instance.client, store, state, flags, features);
    // Port values are added to a state that JUCE has stored successfully; its failure is returned
    // unchanged.
    if (status == LV2_STATE_SUCCESS && instance.parameters != nullptr)
    {
        try
        {
            return instance.parameters->save (store, state);
        }
        catch (...)
        {
            return LV2_STATE_ERR_UNKNOWN;
        }
    }
    return status;
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve,
                               LV2_State_Handle state, uint32_t flags, const LV2_Feature* const* features)
{
    auto& instance = instanceOf (handle);
    const auto status =
        Lv2StateRestoreGuard::restore (*clientState, instance.client, retrieve, state, flags, features);
    // This runs whatever the status says; restoring the ports changes no parameter, only what the
    // host is taken to hold.
    if (instance.parameters != nullptr)
    {
        try
        {
            instance.parameters->restore (retrieve, state);
        }
        catch (...)
        {
            // The ports then keep their values; the plug-in's own state above is restored either way.
        }
    }
    return status;
}

const void* extensionData (const char* uri)
{
    // Handing out our interface makes saving and restoring pass through the wrappers above.
    // Without a state interface in JUCE's client they are never offered, so they can use
    // clientState unchecked.
    if (clientState != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;
    return client->extension_data (uri);
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundle,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    try
    {
        std::size_t count = 0;
        for (auto* f = features; f != nullptr && *f != nullptr; ++f)
            ++count;

        // The host's features are const, so they are copied, and the copy's instance access is
        // pointed at JUCE's instance instead of ours.
        std::vector<LV2_Feature> own (count);
        std::vector<const LV2_Feature*> list;
        list.reserve (count + 1);
        for (std::size_t i = 0; i < count; ++i)
        {
            own[i] = *features[i];
            if (std::strcmp (own[i].URI, LV2_INSTANCE_ACCESS_URI) == 0 && own[i].data != nullptr)
                own[i].data = instanceOf (own[i].data).client;
            // own has its full size already, so the addresses put in the list stay valid.
            list.push_back (&own[i]);
        }
        list.push_back (nullptr);
        return clientUi->instantiate (clientUi, pluginUri, bundle, write, controller, widget, list.data ());
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    // The static's initialiser runs once, even with several threads calling, and later calls
    // return the same pointer.
    static const LV2_Descriptor* const entry = []
    {
        client = juce_lv2_descriptor (0);
        descriptor = *client;
        descriptor.instantiate = instantiate;
        descriptor.connect_port = connectPort;
        descriptor.activate = activate;
        descriptor.run = run;
        descriptor.deactivate = deactivate;
        descriptor.cleanup = cleanup;
        descriptor.extension_data = extensionData;

        clientState = static_cast<const LV2_State_Interface*> (client->extension_data (LV2_STATE__interface));
        if (clientState != nullptr)
            stateInterface = {saveState, restoreState};
        return &descriptor;
    }();

    return entry;
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2UI_Descriptor* const entry = [] () -> const LV2UI_Descriptor*
    {
        clientUi = juce_lv2ui_descriptor (0);
        // A missing UI is remembered as null, so later calls do not ask again.
        if (clientUi == nullptr)
            return nullptr;
        uiDescriptor = *clientUi;
        // instantiateUi returns JUCE's own UI handle, so the other functions copied from its
        // descriptor work on it unwrapped.
        uiDescriptor.instantiate = instantiateUi;
        return &uiDescriptor;
    }();

    return entry;
}
