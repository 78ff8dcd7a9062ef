#pragma once

#include "QWSharedMemory.h"
#include "SharedAudioBusManager.h"

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

/** Gives each test bus objects of its own (prefix with pid and a counter) and unlinks them;
    the prefix in force before comes back afterwards, so scopes nest. */
class BusTestNames
{
public:
    BusTestNames ()
        : previous (QWSharedMemory::getNamePrefixForTesting ())
    {
        static std::atomic<int> counter{0};
        prefix = "t" + juce::String ((int) ::getpid ()) + "x" + juce::String (counter++) + "_";
        QWSharedMemory::setNamePrefixForTesting (prefix);
    }

    ~BusTestNames ()
    {
        QWSharedMemory::setNamePrefixForTesting (prefix);
        ::shm_unlink (QWSharedMemory::systemNameFor (SharedAudioBusManager::kObjectName).toRawUTF8 ());
        QWSharedMemory::setNamePrefixForTesting (previous);
    }

    juce::String prefix;

private:
    juce::String previous;
};
