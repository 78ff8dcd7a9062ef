/*
 * Takes the first usable identifier in a fixed order; a zero file id or a null address falls
 * through.
 */
#include "MachineIdentifier.h"

juce::String MachineIdentifier::ofThisMachine ()
{
    if (const auto id = juce::File ("~").getFileIdentifier ())
        return juce::String::toHexString ((juce::int64) id);

    for (const auto& address : juce::MACAddress::getAllAddresses ())
        if (!address.isNull ())
            return address.toString ();

    return {};
}
