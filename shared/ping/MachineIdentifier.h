#pragma once

#include <juce_core/juce_core.h>

/** The machine id the ping sends. [any thread] */
class MachineIdentifier
{
public:
    /** As JUCE 8's file-system machine identifier (the home folder's file id), else the first
        network hardware address, else empty (then no ping is sent). */
    static juce::String ofThisMachine ();
};
