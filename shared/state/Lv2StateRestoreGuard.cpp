/*
 * Stands between an LV2 client's restore and the host's retrieve function: the client gets a
 * checking callback whose opaque handle carries the host's function and handle.
 */
#include "Lv2StateRestoreGuard.h"

#include "SavedStateGuard.h"

namespace
{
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

    // "3.AAAA" passes, as four characters hold 3 bytes; "4.AAAA" is refused and reads like a key
    // with no value.
    if (data != nullptr && !SavedStateGuard::isPlausibleBase64Block (static_cast<const char*> (data), *size))
        return nullptr;

    return data;
}
} // namespace

LV2_State_Status Lv2StateRestoreGuard::restore (const LV2_State_Interface& client, LV2_Handle instance,
                                                LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                                uint32_t flags, const LV2_Feature* const* features)
{
    // On the stack, so the handle is valid only until the client's restore returns.
    HostRetrieve host{retrieve, handle};
    return client.restore (instance, checkedRetrieve, &host, flags, features);
}
