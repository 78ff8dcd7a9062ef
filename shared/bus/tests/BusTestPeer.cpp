// A second process for the bus tests: attaches, publishes, hammers or dies in the middle of a
// record, driven through stdin and reporting through stdout.
//
//   bus_test_peer <prefix> attach
//   bus_test_peer <prefix> publish <g> <start|unknown> <step> <count> <peak>
//   bus_test_peer <prefix> hammer <g> <count>
//   bus_test_peer <prefix> stuck <g> <count>
//   bus_test_peer <prefix> receive <r> <start> <block>

#include "BusColumnReader.h"
#include "SharedAudioBusManager.h"
#include "StressPayload.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
void say (const std::string& line)
{
    const auto text = line + "\n";
    [[maybe_unused]] auto written = ::write (1, text.data (), text.size ());
}

char waitForByte ()
{
    char c = 0;
    return ::read (0, &c, 1) == 1 ? c : 0;
}

int attach ()
{
    waitForByte ();
    SharedAudioBusManager bus;
    say ("attached=" + std::to_string (bus.isAttached () ? 1 : 0) +
         " init=" + std::to_string (bus.didInitialise () ? 1 : 0));
    while (waitForByte () != 0)
    {
    }
    return 0;
}

int publish (int g, const char* start, std::int64_t step, int count, float peak)
{
    SharedAudioBusManager bus;
    if (!bus.isAttached ())
        return 2;

    const bool unknown = std::strcmp (start, "unknown") == 0;
    std::int64_t position = unknown ? quorrin::kUnknownPosition : std::atoll (start);
    int published = 0;

    auto one = [&]
    {
        bus.publish (position, 64, peak, peak * 0.5f, g);
        if (!unknown)
            position += step;
        ++published;
    };

    for (int i = 0; i < count; ++i)
        one ();
    say ("published " + std::to_string (published));

    while (waitForByte () == 'p')
    {
        one ();
        say ("published " + std::to_string (published));
    }
    return 0;
}

int hammer (int g, int count)
{
    QWSharedMemory counterObject (stress::kCounterObjectName, 8);
    SharedAudioBusManager bus;
    if (!bus.isAttached () || counterObject.base == nullptr || counterObject.size < 8)
        return 2;

    auto& counter = *static_cast<std::atomic<std::uint64_t>*> (counterObject.base);
    waitForByte ();

    for (int i = 0; i < count; ++i)
    {
        const auto v = counter.fetch_add (1, std::memory_order_relaxed);
        bus.publish (stress::positionFor (v), stress::numSamplesFor (v), stress::peakFor (v),
                     stress::peakFor (v), g);

        if (i == 1000)
            say ("running");
    }
    say ("done");
    return 0;
}

int stuck (int g, int count)
{
    SharedAudioBusManager bus;
    if (!bus.isAttached ())
        return 2;

    for (int i = 0; i < count; ++i)
        bus.publish (1000 + i, 64, 0.5f, 0.5f, g);

    // What a writer leaves when it dies between taking its index and finishing the record.
    for (int k = 4 * g; k < 4 * g + 4; ++k)
    {
        auto& ring = bus.getSegment ()->buses[k];
        const auto n = ring.writeCount.fetch_add (1);
        ring.ring[n & 255].seq.store (2 * n + 1);
        ring.ring[n & 255].peak0.store (99.0f);
    }

    say ("stuck");
    while (waitForByte () != 0)
    {
    }
    return 0;
}
/** A Receiver's column read, one block per 'r': reads at start, start + block, ... and says
    the level the envelope would get. The first read happens before "ready", so records
    published before it are ignored, as the Receiver's first block does. */
int receive (int r, std::int64_t start, int block)
{
    SharedAudioBusManager bus;
    if (!bus.isAttached ())
        return 2;

    BusColumnReader reader;
    std::int64_t position = start;
    auto readBlock = [&]
    {
        MailboxReadReport report;
        const auto level =
            reader.readColumn (bus, r, position, block, 0, 2, BusColumnReader::Timeline::standing, report);
        position += block;
        return level;
    };

    readBlock ();
    say ("ready");

    while (waitForByte () == 'r')
        say ("level " + std::to_string (readBlock ()));
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return 1;

    QWSharedMemory::setNamePrefixForTesting (argv[1]);
    const std::string mode = argv[2];

    if (mode == "attach")
        return attach ();
    if (mode == "publish" && argc == 8)
        return publish (std::atoi (argv[3]), argv[4], std::atoll (argv[5]), std::atoi (argv[6]),
                        (float) std::atof (argv[7]));
    if (mode == "hammer" && argc == 5)
        return hammer (std::atoi (argv[3]), std::atoi (argv[4]));
    if (mode == "stuck" && argc == 5)
        return stuck (std::atoi (argv[3]), std::atoi (argv[4]));
    if (mode == "receive" && argc == 6)
        return receive (std::atoi (argv[3]), std::atoll (argv[4]), std::atoi (argv[5]));
    return 1;
}
