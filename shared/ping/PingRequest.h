#pragma once

#include "PingEdition.h"

#include <juce_core/juce_core.h>

/** The body the ping posts. [any thread] */
class PingRequest
{
public:
    /** The JSON object "machine_id", "machine_name", "date", "app_version", "product", in
        this order, as JUCE's JSON writer lays it out. localTime: the moment of the request. */
    static juce::String body (const juce::String& machineId, const juce::String& machineName,
                              juce::Time localTime, const PingEdition& edition);

    /** localTime in ISO 8601 with milliseconds and the UTC offset ("Z" for none), as the
        request's "date" member. */
    static juce::String formatDate (juce::Time localTime, int utcOffsetSeconds);
};
