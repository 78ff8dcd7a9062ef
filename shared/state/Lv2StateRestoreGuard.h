#pragma once

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

/** A stored state checked before JUCE's LV2 client decodes it.

    JUCE 7.0.5's LV2 client decodes a stored state by allocating the byte count written before
    the '.' of its base64 text, before our code sees anything: a count of -1, 3e9 or 1e12 ends
    the host with std::bad_alloc. The host's retrieve function is wrapped, and a state text
    whose count its characters cannot hold reads as no state at all.

    [the thread the host restores on]
*/
class Lv2StateRestoreGuard
{
public:
    /** Restores through the client's own restore, handing it the checked retrieve. */
    static LV2_State_Status restore (const LV2_State_Interface& client, LV2_Handle instance,
                                     LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle,
                                     uint32_t flags, const LV2_Feature* const* features);
};
