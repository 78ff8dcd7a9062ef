// The LV2 entry point of every Quorrin bundle: JUCE's own descriptor (its entry point is
// renamed to juce_lv2_descriptor when its LV2 client is compiled), with the state restore
// checked first.
//
// JUCE 7.0.5's LV2 client decodes a stored state by allocating the byte count written before
// the '.' of its base64 text, before our code sees anything: a count of -1, 3e9 or 1e12 ends
// the host with std::bad_alloc. Here the host's retrieve function is wrapped, and a state text
// whose count its characters cannot hold reads as no state at all.
#undef lv2_descriptor

#include "SavedStateGuard.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <cstring>

extern "C" const LV2_Descriptor* juce_lv2_descriptor (uint32_t index);

namespace
{
const LV2_Descriptor* juceDescriptor = nullptr;
const LV2_State_Interface* juceState = nullptr;
LV2_Descriptor guardedDescriptor{};
LV2_State_Interface guardedState{};

struct HostRetrieve
{
    LV2_State_Retrieve_Function function;
    LV2_State_Handle handle;
};

const void* checkedRetrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                             uint32_t* flags)
{
    const auto& host = *static_cast<const HostRetrieve*> (handle);
    const void* data = host.function (host.handle, key, size, type, flags);

    if (data != nullptr && !SavedStateGuard::isPlausibleBase64Block (static_cast<const char*> (data), *size))
        return nullptr;

    return data;
}

LV2_State_Status restore (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                          uint32_t flags, const LV2_Feature* const* features)
{
    HostRetrieve host{retrieve, handle};
    return juceState->restore (instance, checkedRetrieve, &host, flags, features);
}

const void* extensionData (const char* uri)
{
    if (juceState != nullptr && std::strcmp (uri, LV2_STATE__interface) == 0)
        return &guardedState;

    return juceDescriptor->extension_data (uri);
}
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    if (index != 0)
        return nullptr;

    static const LV2_Descriptor* const descriptor = []
    {
        juceDescriptor = juce_lv2_descriptor (0);
        guardedDescriptor = *juceDescriptor;
        guardedDescriptor.extension_data = extensionData;

        juceState =
            static_cast<const LV2_State_Interface*> (juceDescriptor->extension_data (LV2_STATE__interface));
        if (juceState != nullptr)
        {
            guardedState = *juceState;
            guardedState.restore = restore;
        }

        return &guardedDescriptor;
    }();

    return descriptor;
}
