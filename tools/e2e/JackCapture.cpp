// Records JACK ports into a 32-bit float WAV file, one channel per port. The whole recording
// is held in memory taken before the client starts, and the process callback only copies into
// it, so the recording cannot overrun however busy the machine is. It also counts the cycles
// JACK reports as lost (xruns) while it records, which tell a busy machine from a plug-in
// fault.
//
// usage: quorrin-jack-capture <out.wav> <seconds> <port>...
// Prints "captured <frames> frames of <ports> ports, xruns <n>"; exit 1 when JACK cannot be
// reached, a port cannot be connected or the recording does not fill within its time.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Capture
{
    std::vector<jack_port_t*> ports;
    std::vector<float> samples; // interleaved, preallocated for the whole recording
    std::size_t totalFrames = 0;
    std::atomic<bool> armed{false};
    std::atomic<std::size_t> frames{0};
    std::atomic<int> xruns{0};
};

int process (jack_nframes_t n, void* arg)
{
    auto& c = *static_cast<Capture*> (arg);
    if (!c.armed.load (std::memory_order_acquire))
        return 0;
    const std::size_t done = c.frames.load (std::memory_order_relaxed);
    const std::size_t take = std::min<std::size_t> (n, c.totalFrames - done);
    const std::size_t channels = c.ports.size ();
    for (std::size_t ch = 0; ch < channels; ++ch)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (c.ports[ch], n));
        for (std::size_t i = 0; i < take; ++i)
            c.samples[(done + i) * channels + ch] = in[i];
    }
    c.frames.store (done + take, std::memory_order_release);
    return 0;
}

int xrun (void* arg)
{
    auto& c = *static_cast<Capture*> (arg);
    if (c.armed.load (std::memory_order_relaxed) && c.frames.load (std::memory_order_relaxed) < c.totalFrames)
        c.xruns.fetch_add (1, std::memory_order_relaxed);
    return 0;
}

void put32 (std::FILE* f, std::uint32_t v)
{
    const unsigned char b[4] = {static_cast<unsigned char> (v), static_cast<unsigned char> (v >> 8),
                                static_cast<unsigned char> (v >> 16), static_cast<unsigned char> (v >> 24)};
    std::fwrite (b, 1, 4, f);
}

void put16 (std::FILE* f, std::uint16_t v)
{
    const unsigned char b[2] = {static_cast<unsigned char> (v), static_cast<unsigned char> (v >> 8)};
    std::fwrite (b, 1, 2, f);
}

bool writeWav (const char* path, const std::vector<float>& samples, std::size_t channels, std::uint32_t rate)
{
    std::FILE* f = std::fopen (path, "wb");
    if (f == nullptr)
        return false;
    const auto dataBytes = static_cast<std::uint32_t> (samples.size () * sizeof (float));
    std::fwrite ("RIFF", 1, 4, f);
    put32 (f, 36 + dataBytes);
    std::fwrite ("WAVEfmt ", 1, 8, f);
    put32 (f, 16);
    put16 (f, 3); // IEEE float
    put16 (f, static_cast<std::uint16_t> (channels));
    put32 (f, rate);
    put32 (f, static_cast<std::uint32_t> (rate * channels * sizeof (float)));
    put16 (f, static_cast<std::uint16_t> (channels * sizeof (float)));
    put16 (f, 32);
    std::fwrite ("data", 1, 4, f);
    put32 (f, dataBytes);
    // Little-endian machines only, as every machine the tests run on.
    const bool ok = std::fwrite (samples.data (), sizeof (float), samples.size (), f) == samples.size ();
    return std::fclose (f) == 0 && ok;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: %s <out.wav> <seconds> <port>...\n", argv[0]);
        return 2;
    }
    const double seconds = std::atof (argv[2]);
    jack_client_t* client = jack_client_open ("qcapture", JackNoStartServer, nullptr);
    if (client == nullptr)
    {
        std::fprintf (stderr, "no JACK server\n");
        return 1;
    }

    Capture capture;
    const std::uint32_t rate = jack_get_sample_rate (client);
    capture.totalFrames = static_cast<std::size_t> (seconds * rate);
    const int numPorts = argc - 3;
    capture.samples.assign (capture.totalFrames * static_cast<std::size_t> (numPorts), 0.0f);
    for (int i = 0; i < numPorts; ++i)
        capture.ports.push_back (jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str (),
                                                     JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));

    jack_set_process_callback (client, process, &capture);
    jack_set_xrun_callback (client, xrun, &capture);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "cannot activate the JACK client\n");
        return 1;
    }
    for (int i = 0; i < numPorts; ++i)
        if (jack_connect (client, argv[3 + i],
                          jack_port_name (capture.ports[static_cast<std::size_t> (i)])) != 0)
        {
            std::fprintf (stderr, "cannot connect %s\n", argv[3 + i]);
            jack_client_close (client);
            return 1;
        }
    capture.armed.store (true, std::memory_order_release);

    // A machine that is busy runs JACK's cycles late, never faster than the clock: allow the
    // recording four times its length.
    const auto deadline =
        std::chrono::steady_clock::now () + std::chrono::duration<double> (4 * seconds + 10);
    while (capture.frames.load (std::memory_order_acquire) < capture.totalFrames &&
           std::chrono::steady_clock::now () < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    jack_deactivate (client);
    jack_client_close (client);

    const std::size_t frames = capture.frames.load (std::memory_order_acquire);
    std::printf ("captured %zu frames of %d ports, xruns %d\n", frames, numPorts, capture.xruns.load ());
    if (frames < capture.totalFrames)
    {
        std::fprintf (stderr, "the recording did not fill within its time\n");
        return 1;
    }
    if (!writeWav (argv[1], capture.samples, capture.ports.size (), rate))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
