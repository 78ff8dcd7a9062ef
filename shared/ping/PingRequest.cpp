/*
 * Builds the JSON text that is posted, with a date that carries its own UTC offset. The offset is
 * a separate argument of formatDate, which prints it without converting the time fields.
 */
#include "PingRequest.h"

#include <cstdio>
#include <cstdlib>

juce::String PingRequest::body (const juce::String& machineId, const juce::String& machineName,
                                juce::Time localTime, const PingEdition& edition)
{
    auto* object = new juce::DynamicObject ();
    object->setProperty ("machine_id", machineId);
    object->setProperty ("machine_name", machineName);
    // The offset is asked of this very moment, so it includes summer time when that applies.
    object->setProperty ("date", formatDate (localTime, localTime.getUTCOffsetSeconds ()));
    object->setProperty ("app_version", edition.version);
    object->setProperty ("product", edition.product);
    return juce::JSON::toString (juce::var (object));
}

juce::String PingRequest::formatDate (juce::Time localTime, int utcOffsetSeconds)
{
    // Integer fields only: a "%f" would follow the host's locale and could print a comma.
    char text[64];
    // getMonth counts from 0, so January needs the 1 added to print as "01".
    std::snprintf (text, sizeof (text), "%04d-%02d-%02dT%02d:%02d:%02d.%03d", localTime.getYear (),
                   localTime.getMonth () + 1, localTime.getDayOfMonth (), localTime.getHours (),
                   localTime.getMinutes (), localTime.getSeconds (), localTime.getMilliseconds ());

    juce::String result (text);

    if (utcOffsetSeconds == 0)
        return result + "Z";

    // The sign is printed on its own and the division uses the magnitude: -12600 gives 3 hours and
    // 1800 / 60 = 30 minutes, "-03:30".
    const auto magnitude = std::abs (utcOffsetSeconds);
    std::snprintf (text, sizeof (text), "%c%02d:%02d", utcOffsetSeconds < 0 ? '-' : '+', magnitude / 3600,
                   (magnitude % 3600) / 60);
    return result + juce::String (text);
}
