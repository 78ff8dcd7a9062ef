#pragma once

#include "HostedPlugin.h"

/** Measures a hosted plug-in's delay from the outside. [message thread] */
struct ImpulseProbe
{
    /** Feeds an impulse at sample 100 of a fresh run from position 0 and returns how many
        samples later it leaves channel 0; -1 when not within lengthSamples. */
    static int delayOf (HostedPlugin& plugin, int lengthSamples);
};
