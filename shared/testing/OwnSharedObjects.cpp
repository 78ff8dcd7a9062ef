/*
 * Swaps the process-wide name prefix of QWSharedMemory for a unique one, unlinks the listed
 * objects under it at both ends of the scope, then restores the earlier prefix.
 */
#include "OwnSharedObjects.h"

#include "BusAssignmentManager.h"
#include "ParamSyncRecord.h"
#include "QWSharedMemory.h"
#include "SharedAudioBusManager.h"

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

juce::String OwnSharedObjects::uniquePrefix ()
{
    // Process 1234 gets t1234x0_, then t1234x1_; the atomic keeps concurrent calls distinct.
    static std::atomic<int> count{0};
    return "t" + juce::String ((int) ::getpid ()) + "x" + juce::String (count++) + "_";
}

juce::StringArray OwnSharedObjects::productObjectNames ()
{
    return {SharedAudioBusManager::kObjectName, BusAssignmentManager::kReceiverCounterObjectName,
            BusAssignmentManager::kSendCounterObjectName, kParamSyncRecordIIObjectName,
            kParamSyncRecordIObjectName};
}

OwnSharedObjects::OwnSharedObjects (std::initializer_list<const char*> testObjects)
    : prefix (uniquePrefix ())
    , previous (QWSharedMemory::getNamePrefixForTesting ())
    , names (productObjectNames ())
{
    for (const char* name : testObjects)
        names.add (name);
    // Must come after previous is read and before unlinkAll, which builds names under the prefix
    // in force.
    QWSharedMemory::setNamePrefixForTesting (prefix);
    unlinkAll ();
}

OwnSharedObjects::~OwnSharedObjects ()
{
    QWSharedMemory::setNamePrefixForTesting (prefix); // whatever a test set in between
    unlinkAll ();
    QWSharedMemory::setNamePrefixForTesting (previous);
}

void OwnSharedObjects::unlinkAll () const
{
    // The result is ignored: an object nobody created simply fails to unlink.
    for (const auto& name : names)
        ::shm_unlink (QWSharedMemory::systemNameFor (name).toRawUTF8 ());
}
