#include "CoordinationTestSupport.h"

#include "MonotonicClock.h"
#include "WallClock.h"

#include <sys/mman.h>
#include <unistd.h>

namespace coordination_test
{
std::atomic<std::int64_t> FakeWallClock::now{0};
std::atomic<std::int64_t> FakeWallClock::monotonicMs{1'000'000};

FakeWallClock::FakeWallClock (std::int64_t startMs)
{
    now.store (startMs);
    WallClock::setSourceForTesting ([] { return now.load (); });
    MonotonicClock::setMsSourceForTesting ([] { return monotonicMs.load (); });
}

FakeWallClock::~FakeWallClock ()
{
    WallClock::setSourceForTesting (nullptr);
    MonotonicClock::setMsSourceForTesting (nullptr);
}

namespace
{
juce::String makePrefix ()
{
    return "coord_" + juce::String ((int) ::getpid ()) + "_" +
           juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom ().nextInt64 ()) + "_";
}

const char* const kObjectNames[] = {"SharedAudioBus_v8", "tvelmar3_RecAssignment", "tvelmar3_BusAssignment",
                                    "tvelmar3_ParamSyncII_v2", "tvelmar3_ParamSync_v4"};
} // namespace

ScopedTestObjects::ScopedTestObjects ()
    : prefix (makePrefix ())
{
    QWSharedMemory::setNamePrefixForTesting (prefix);
}

ScopedTestObjects::~ScopedTestObjects ()
{
    for (const auto* objectName : kObjectNames)
        ::shm_unlink (QWSharedMemory::systemNameFor (objectName).toRawUTF8 ());

    QWSharedMemory::setNamePrefixForTesting ({});
}
} // namespace coordination_test
