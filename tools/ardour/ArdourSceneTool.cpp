// The scene and the measurements of the Ardour test.
//
//   quorrin-ardour-scene scene <voice.wav> <music.wav>
//       writes the test scene's voice and music, mono, 32-bit float, 48 kHz (8 s).
//   quorrin-ardour-scene measure <export.wav>
//       the export holds the processed voice, the dry voice, the processed music and the dry
//       music on channels 1 to 4. Prints "voice_lag=<samples> music_lag=<samples> depth_db=<dB>
//       onset_ms=<ms> end_db=<dB>": how far each processed track lies behind its dry copy, how deep
//       the music is ducked in the middle of the first voice burst, when the duck starts, in ms from
//       the burst's start (negative: before the voice), and the music's gain over the last 10 ms of
//       the voice burst that ends least ducked. Then for each burst (word) n, from 1:
//       "word<n>_depth_db=<dB>" the gain in its middle, "word<n>_least_db=<dB>" the least gain from
//       250 ms before it to 250 ms after it, "word<n>_onset_ms=<ms>" when the duck that holds the
//       music down in its middle began, from the word's start (no earlier than the export's start
//       or the word before's end), and "word<n>_release_ms=<ms>" when the music is back within
//       0.5 dB, from the word's end (no later than the next word's start).
//   quorrin-ardour-scene compare <export.wav> <export.wav>
//       prints "music_difference_db=<dB>": the largest level difference of the processed music of
//       two exports, in 10 ms windows.
//       Exits with 3 when a track of the export is damaged (a sample not finite or beyond +-4):
//       Ardour 7.3's exporter now and then writes garbage into an export channel, dry copies
//       included, which no plug-in touches. The test runs such an export again; a plug-in
//       whose output is damaged every time still fails it.

#include "DemoScene.h"
#include "WavFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double kRate = DemoScene::kSampleRate;

int samplesAt (double seconds)
{
    return (int) std::lround (seconds * kRate);
}

bool writeMono (const char* path, const juce::AudioBuffer<float>& stereo)
{
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples ());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples ());
    return WavFiles::write (juce::File (path), mono, kRate);
}

/** The lag (samples) by which `late` best matches `early`, searched over +-maxLag, compared
    over [from, to) of `early`. */
int bestLag (const float* late, const float* early, int length, int from, int to, int maxLag)
{
    double best = -1.0e300;
    int bestAt = 0;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int n = from; n < to; ++n)
        {
            const int m = n + lag;
            if (m >= 0 && m < length)
                sum += (double) late[m] * early[n];
        }
        if (sum > best)
        {
            best = sum;
            bestAt = lag;
        }
    }
    return bestAt;
}

int measure (const char* path)
{
    const auto mix = WavFiles::read (juce::File (path));
    if (mix.getNumChannels () < 4 || mix.getNumSamples () < samplesAt (7.0))
    {
        std::fprintf (stderr, "export missing, short or without four channels\n");
        return 1;
    }

    const auto damaged = [&mix] (int channel)
    {
        const float* x = mix.getReadPointer (channel);
        return std::any_of (x, x + mix.getNumSamples (),
                            [] (float v) { return !std::isfinite (v) || std::abs (v) > 4.0f; });
    };
    static const char* const names[] = {"voice", "dry voice", "music", "dry music"};
    for (int channel = 0; channel < 4; ++channel)
        if (damaged (channel))
        {
            std::fprintf (stderr, "the export's %s track is damaged\n", names[channel]);
            return 3;
        }

    const auto scene = DemoScene::standard ();
    const double burstStart = scene.bursts ().front ().startSeconds;
    const double burstEnd = scene.bursts ().front ().endSeconds;
    const int maxLag = samplesAt (0.25);

    // The voice inside its first burst; the music after the last duck has ended (before the
    // first burst, a lookahead as long as the lead-in leaves none of it unducked).
    const int n = mix.getNumSamples ();
    const int voiceLag = bestLag (mix.getReadPointer (0), mix.getReadPointer (1), n, samplesAt (burstStart),
                                  samplesAt (burstStart + 0.5), maxLag);
    const double settled = scene.bursts ().back ().endSeconds + 1.55; // a release at 400 ms lasts 1.48 s
    const int musicLag = bestLag (mix.getReadPointer (2), mix.getReadPointer (3), n, samplesAt (settled),
                                  samplesAt (settled + 0.2), maxLag);

    // Gain of the processed music against its dry copy, in short windows.
    constexpr int window = 64;
    const float* wet = mix.getReadPointer (2);
    const float* dry = mix.getReadPointer (3);
    std::vector<double> gainDb;
    for (int start = 0; start + window <= n; start += window)
    {
        double w = 0.0, d = 0.0;
        for (int i = start; i < start + window; ++i)
        {
            const int m = i + musicLag;
            if (m < 0 || m >= n)
                continue;
            w += (double) wet[m] * wet[m];
            d += (double) dry[i] * dry[i];
        }
        gainDb.push_back (d > 1.0e-12 ? 10.0 * std::log10 (std::max (w, 1.0e-20) / d) : 0.0);
    }

    std::vector<double> middle;
    for (int k = samplesAt (burstStart + 0.6) / window; k < samplesAt (burstEnd - 0.1) / window; ++k)
        middle.push_back (gainDb[(size_t) k]);
    std::nth_element (middle.begin (), middle.begin () + (long) middle.size () / 2, middle.end ());
    const double depth = middle[middle.size () / 2];

    // A word must be ducked to its end: the gain over its last 10 ms.
    double endDb = -1.0e9;
    for (const auto& burst : scene.bursts ())
    {
        double sum = 0.0;
        int count = 0;
        for (int k = samplesAt (burst.endSeconds - 0.01) / window; k < samplesAt (burst.endSeconds) / window;
             ++k, ++count)
            sum += gainDb[(size_t) k];
        endDb = std::max (endDb, sum / std::max (count, 1));
    }

    double onsetMs = 1.0e9;
    for (int k = samplesAt (0.3) / window; k < samplesAt (burstEnd) / window; ++k)
        if (gainDb[(size_t) k] < -1.0)
        {
            onsetMs = (k * window - burstStart * kRate) * 1000.0 / kRate;
            break;
        }

    std::printf ("voice_lag=%d music_lag=%d depth_db=%.2f onset_ms=%.1f end_db=%.2f", voiceLag, musicLag,
                 depth, onsetMs, endDb);

    const int windows = (int) gainDb.size ();
    const auto windowAt = [windows] (double seconds)
    { return std::clamp (samplesAt (seconds) / window, 0, windows); };
    const auto msOf = [] (int k, double seconds) { return (k * window - seconds * kRate) * 1000.0 / kRate; };
    const auto& bursts = scene.bursts ();
    for (size_t w = 0; w < bursts.size (); ++w)
    {
        const double start = bursts[w].startSeconds, end = bursts[w].endSeconds;
        const double earliest = w == 0 ? 0.0 : bursts[w - 1].endSeconds;
        const double latest =
            w + 1 < bursts.size () ? bursts[w + 1].startSeconds : scene.lengthSeconds () - 0.1;

        std::vector<double> inside (gainDb.begin () + windowAt (start + std::min (0.6, 0.3 * (end - start))),
                                    gainDb.begin () + windowAt (end - 0.1));
        std::nth_element (inside.begin (), inside.begin () + (long) inside.size () / 2, inside.end ());
        const double least = *std::min_element (gainDb.begin () + windowAt (start - 0.25),
                                                gainDb.begin () + windowAt (end + 0.25));

        int onset = windowAt ((start + end) / 2);
        while (onset > windowAt (earliest) && gainDb[(size_t) onset - 1] < -1.0)
            --onset;
        int release = windowAt (end);
        while (release < windowAt (latest) && gainDb[(size_t) release] < -0.5)
            ++release;

        std::printf (
            " word%zu_depth_db=%.2f word%zu_least_db=%.2f word%zu_onset_ms=%.1f word%zu_release_ms=%.1f",
            w + 1, inside[inside.size () / 2], w + 1, least, w + 1, msOf (onset, start), w + 1,
            msOf (release, end));
    }
    std::printf ("\n");
    return 0;
}

int compare (const char* pathA, const char* pathB)
{
    const auto a = WavFiles::read (juce::File (pathA));
    const auto b = WavFiles::read (juce::File (pathB));
    if (a.getNumChannels () < 4 || b.getNumChannels () < 4 || a.getNumSamples () != b.getNumSamples ())
    {
        std::fprintf (stderr, "the exports differ in shape\n");
        return 1;
    }

    const int window = samplesAt (0.01);
    const float* x = a.getReadPointer (2);
    const float* y = b.getReadPointer (2);
    double largest = 0.0;
    for (int start = 0; start + window <= a.getNumSamples (); start += window)
    {
        double ex = 0.0, ey = 0.0;
        for (int i = start; i < start + window; ++i)
        {
            ex += (double) x[i] * x[i];
            ey += (double) y[i] * y[i];
        }
        if (ex > 1.0e-12 || ey > 1.0e-12)
            largest = std::max (
                largest, std::abs (10.0 * std::log10 (std::max (ex, 1.0e-20) / std::max (ey, 1.0e-20))));
    }
    std::printf ("music_difference_db=%.4f\n", largest);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && juce::String (argv[1]) == "scene")
    {
        const auto scene = DemoScene::standard ();
        return writeMono (argv[2], scene.voice ()) && writeMono (argv[3], scene.music ()) ? 0 : 1;
    }
    if (argc == 3 && juce::String (argv[1]) == "measure")
        return measure (argv[2]);
    if (argc == 4 && juce::String (argv[1]) == "compare")
        return compare (argv[2], argv[3]);

    std::fprintf (stderr, "usage: quorrin-ardour-scene scene <voice.wav> <music.wav>\n"
                          "       quorrin-ardour-scene measure <export.wav>\n"
                          "       quorrin-ardour-scene compare <export.wav> <export.wav>\n");
    return 2;
}
