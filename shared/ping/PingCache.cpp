/*
 * Loads, saves and updates the small record that decides whether a ping is due. Reading goes
 * through PingAnswerGuard, so a file that cannot be used gives the same empty Data as a missing
 * one. An empty date matches no real day, and the ping is then due.
 */
#include "PingCache.h"

#include "PingAnswerGuard.h"

juce::File PingCache::fileFor (const juce::File& folder, const juce::String& product)
{
    return folder.getChildFile ("usage_ping_" + product + ".json");
}

PingCache::Data PingCache::read (const juce::File& file)
{
    Data data;

    if (!file.existsAsFile () || file.getSize () > PingAnswerGuard::kMaxCacheBytes)
        return data;

    const auto object = PingAnswerGuard::parseObject (file.loadFileAsString ());

    if (object.isVoid ())
        return data;

    data.lastPingDate = PingAnswerGuard::stringMember (object, "last_ping_date");
    data.latestVersion = PingAnswerGuard::versionMember (object, "latest_version");
    data.updateURL = PingAnswerGuard::stringMember (object, "update_url");
    return data;
}

void PingCache::write (const juce::File& file, const Data& data)
{
    file.getParentDirectory ().createDirectory ();

    // The juce::var made below takes shared ownership of this object and frees it.
    auto* object = new juce::DynamicObject ();
    object->setProperty ("last_ping_date", data.lastPingDate);
    object->setProperty ("latest_version", data.latestVersion);
    object->setProperty ("update_url", data.updateURL);
    const auto text = juce::JSON::toString (juce::var (object));

    juce::TemporaryFile temp (file);
    {
        // The inner scope closes the stream before the move below, as Windows does not replace a
        // file that is still open.
        juce::FileOutputStream out (temp.getFile ());

        if (!out.openedOk ())
            return;

        out.writeText (text, false, false, "\r\n");
        out.flush ();

        // Returning here leaves the previous cache file as it was.
        if (out.getStatus ().failed ())
            return;
    }

    temp.overwriteTargetFileWithTemporary ();
}

bool PingCache::attemptedOn (const Data& data, const juce::String& today)
{
    return data.lastPingDate == today;
}

bool PingCache::takeAnswer (Data& data, const juce::var& answer)
{
    const auto latest = PingAnswerGuard::versionMember (answer, "latest_version");

    if (latest.isEmpty ())
        return false;

    // Version and link change together: an answer without a link empties the old one, which
    // belonged to another version.
    data.latestVersion = latest;
    data.updateURL = PingAnswerGuard::stringMember (answer, "update_url");
    return true;
}
