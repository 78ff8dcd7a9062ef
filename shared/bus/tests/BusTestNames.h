#pragma once

#include "QWSharedMemory.h"
#include "SharedAudioBusManager.h"

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>

/** Gives each test bus objects of its own (prefix with pid and a counter) and unlinks them. */
class BusTestNames
{
public:
    BusTestNames ()
    {
        static std::atomic<int> counter{0};
        prefix = "t" + juce::String ((int) ::getpid ()) + "x" + juce::String (counter++) + "_";
        QWSharedMemory::setNamePrefixForTesting (prefix);
    }

    ~BusTestNames ()
    {
        ::shm_unlink (QWSharedMemory::systemNameFor (SharedAudioBusManager::kObjectName).toRawUTF8 ());
        QWSharedMemory::setNamePrefixForTesting ({});
    }

    juce::String prefix;
};
