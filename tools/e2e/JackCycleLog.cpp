// Logs, cycle by cycle while the JACK transport rolls, the position JACK hands out and the
// record a Send published on the bus in the same cycle. It follows a client (the jalv that
// hosts the Send): its input is fed by that client's outputs, so JACK runs it after that
// client in every cycle both run, and the Send's record of the cycle is already on the bus.
// What JACK skipped while the machine was busy (xruns) shows as cycles that are missing or
// carry no new record, never as a difference between the two positions.
//
// usage: quorrin-jack-cycles <client to follow> <rolling cycles to log>
// Prints "following <port>" once connected, then after the cycles (or 60 s) per rolling cycle
//   "cycle <transport frame> <frames> <rings written> <most new records in one ring> <xruns so far>"
//   and, for
//   each ring with exactly one new record, " <ring>:<position|unknown|torn>:<samples>";
// and last "xruns <n>".
// Exit 1 when JACK, the client or the bus object cannot be found.

#include "ReadOnlyBus.h"

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Cycle
{
    std::uint32_t frame = 0;
    std::uint32_t numFrames = 0;
    int ringsWritten = 0;
    std::uint64_t mostNewRecords = 0;
    int xrunsBefore = 0; // JACK's xrun reports so far, when the cycle began
    // A Send publishes each block into every ring of its row.
    bool single[SharedAudioBusSegment::kNumBuses] = {};
    ReadOnlyBus::Record records[SharedAudioBusSegment::kNumBuses];
};

struct Log
{
    const SharedAudioBusSegment* bus = nullptr;
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::uint64_t lastWrites[SharedAudioBusSegment::kNumBuses] = {};
    std::vector<Cycle> cycles; // preallocated for every cycle to log
    std::atomic<std::size_t> count{0};
    std::atomic<int> xruns{0};
};

int process (jack_nframes_t n, void* arg)
{
    auto& log = *static_cast<Log*> (arg);
    jack_position_t pos;
    const bool rolling = jack_transport_query (log.client, &pos) == JackTransportRolling;

    Cycle c;
    c.xrunsBefore = log.xruns.load (std::memory_order_relaxed);
    c.frame = pos.frame;
    c.numFrames = n;
    for (int g = 0; g < SharedAudioBusSegment::kNumBuses; ++g)
    {
        const auto& ring = log.bus->buses[g];
        const std::uint64_t writes = ring.writeCount.load (std::memory_order_acquire);
        const std::uint64_t added = writes - log.lastWrites[g];
        log.lastWrites[g] = writes;
        if (added == 0)
            continue;
        ++c.ringsWritten;
        c.mostNewRecords = std::max (c.mostNewRecords, added);
        if (added == 1)
        {
            c.single[g] = true;
            c.records[g] = ReadOnlyBus::record (ring, writes - 1);
        }
    }

    const std::size_t count = log.count.load (std::memory_order_relaxed);
    if (rolling && count < log.cycles.size ())
    {
        log.cycles[count] = c;
        log.count.store (count + 1, std::memory_order_release);
    }
    return 0;
}

int xrun (void* arg)
{
    auto& log = *static_cast<Log*> (arg);
    log.xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <client to follow> <rolling cycles to log>\n", argv[0]);
        return 2;
    }
    const ReadOnlyBus bus;
    if (bus.segment () == nullptr)
    {
        std::fprintf (stderr, "%s\n", bus.error ());
        return 1;
    }

    Log log;
    log.bus = bus.segment ();
    log.cycles.resize (static_cast<std::size_t> (std::max (1, std::atoi (argv[2]))));
    log.client = jack_client_open ("qcycles", JackNoStartServer, nullptr);
    if (log.client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }
    log.port = jack_port_register (log.client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback (log.client, process, &log);
    jack_set_xrun_callback (log.client, xrun, &log);

    const std::string pattern = "^" + std::string (argv[1]) + ":";
    const char** sources =
        jack_get_ports (log.client, pattern.c_str (), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    if (sources == nullptr || sources[0] == nullptr || jack_activate (log.client) != 0 ||
        jack_connect (log.client, sources[0], jack_port_name (log.port)) != 0)
    {
        std::fprintf (stderr, "cannot follow %s\n", argv[1]);
        jack_client_close (log.client);
        return 1;
    }
    std::printf ("following %s\n", sources[0]);
    std::fflush (stdout);
    jack_free (sources);

    const auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (60);
    while (log.count.load (std::memory_order_acquire) < log.cycles.size () &&
           std::chrono::steady_clock::now () < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    jack_deactivate (log.client);
    jack_client_close (log.client);

    const std::size_t count = log.count.load (std::memory_order_acquire);
    const int firstXruns = count > 0 ? log.cycles[0].xrunsBefore : 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Cycle& c = log.cycles[i];
        std::printf ("cycle %" PRIu32 " %" PRIu32 " %d %" PRIu64 " %d", c.frame, c.numFrames, c.ringsWritten,
                     c.mostNewRecords, c.xrunsBefore - firstXruns);
        for (int g = 0; g < SharedAudioBusSegment::kNumBuses; ++g)
        {
            const auto& r = c.records[g];
            if (!c.single[g])
                continue;
            if (!r.complete)
                std::printf (" %d:torn:0", g);
            else if (r.position == quorrin::kUnknownPosition)
                std::printf (" %d:unknown:%d", g, r.numSamples);
            else
                std::printf (" %d:%" PRId64 ":%d", g, r.position, r.numSamples);
        }
        std::printf ("\n");
    }
    std::printf ("xruns %d\n", log.xruns.load () - firstXruns);
    return 0;
}
