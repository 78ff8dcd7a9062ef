// quorrin-testhost: a headless plug-in host for the demo and the end-to-end tests.
//
//   demo     --send B --receiver B --out DIR          render the demo scene in one process
//   send     --bundle B [options]                     play a Send on a shared timeline
//   receive  --bundle B --out F [options]             play a Receiver on it, write in/out
//   analyze  --wav F [options]                        judge a recording of a Receiver
//
// Bundles are .vst3 or .lv2 folders. Timeline options: --epoch-ms T (wall-clock ms of
// position 0) or --epoch-file F (read "T;" from F after printing "ready"), --block N,
// --lead-ms X, --start S, --stop S (seconds), --no-position (the host gives none).
// Receiver options: --amount, --attack, --release, --lookahead (as the parameter's text).
// --linger-ms N keeps a player alive after its run (the others still see it): a Send waits
// up to N ms to adopt a lookahead, then says "latency L" (what the host is told) and,
// prepared again, "delay D" (where an impulse leaves it); a Receiver stays N ms.

#include "DemoScene.h"
#include "DuckingAnalysis.h"
#include "DuetRenderer.h"
#include "HostedPlugin.h"
#include "ImpulseProbe.h"
#include "MessagePump.h"
#include "PacedRunner.h"
#include "PluginLoader.h"
#include "WavFiles.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>

namespace
{
struct Options
{
    juce::String command;
    std::map<juce::String, juce::String> values;

    bool has (const juce::String& key) const { return values.count (key) > 0; }
    juce::String text (const juce::String& key, const juce::String& fallback = {}) const
    {
        const auto it = values.find (key);
        return it == values.end () ? fallback : it->second;
    }
    double number (const juce::String& key, double fallback) const
    {
        return has (key) ? text (key).getDoubleValue () : fallback;
    }
    juce::File file (const juce::String& key) const
    {
        return juce::File::getCurrentWorkingDirectory ().getChildFile (text (key));
    }
};

Options parse (int argc, char** argv)
{
    Options o;
    if (argc > 1)
        o.command = argv[1];

    for (int i = 2; i < argc; ++i)
    {
        const juce::String key (argv[i]);
        if (!key.startsWith ("--"))
            continue;
        const bool flag = i + 1 >= argc || juce::String (argv[i + 1]).startsWith ("--");
        o.values[key.substring (2)] = flag ? juce::String ("1") : juce::String (argv[++i]);
    }
    return o;
}

int usage ()
{
    std::cerr << "usage: quorrin-testhost demo|send|receive|analyze [options] (see the source's header)\n";
    return 2;
}

void say (const juce::String& line)
{
    std::cout << line << std::endl; // flushed: the tests read these lines as handshakes
}

std::unique_ptr<HostedPlugin> loadOrSay (PluginLoader& loader, const juce::File& bundle, int block)
{
    juce::String error;
    auto plugin = loader.load (bundle, DemoScene::kSampleRate, block, error);
    if (plugin == nullptr)
        std::cerr << "cannot load " << bundle.getFullPathName () << ": " << error << "\n";
    return plugin;
}

void applyReceiverOptions (HostedPlugin& receiver, const Options& o)
{
    if (o.has ("amount"))
        receiver.setParameterText ("Amount", o.text ("amount"));
    if (o.has ("release"))
        receiver.setParameterText ("Release", o.text ("release"));
    if (o.has ("attack"))
        receiver.setParameterText ("Attack", o.text ("attack"));
    if (o.has ("lookahead"))
        receiver.setParameterText ("Lookahead", o.text ("lookahead"));
    if (o.has ("sync"))
        receiver.setParameterNormalised ("Sync Parameters", 1.0f);
}

/** A stopped Send adopts the lookahead of the Receivers it ran with at its next timer tick:
    waits for the latency to change (or the time to pass), reports it, then the delay the
    output takes once prepared again. */
void lingerAndReportLatency (HostedPlugin& send, int lingerMs)
{
    const int before = send.latencySamples ();
    MessagePump::runUntilTrue ([&] { return send.latencySamples () != before; }, lingerMs);
    say ("latency " + juce::String (send.latencySamples ()));
    send.prepare (DemoScene::kSampleRate, send.maxBlockSize ());
    MessagePump::runFor (20);
    say ("delay " +
         juce::String (ImpulseProbe::delayOf (send, static_cast<int> (DemoScene::kSampleRate * 1.5))));
}

juce::String textOf (const HostedPlugin& plugin, const juce::String& name)
{
    return plugin.findParameter (name) != nullptr ? plugin.parameterText (name) : juce::String ("?");
}

juce::String describe (const DuckingAnalysis::BurstFigures& f)
{
    return "reduction " + juce::String (f.depthDb, 2) + " dB, reaches 90 % " +
           juce::String (f.onsetSeconds * 1000.0, 0) + " ms after the voice starts, back within 0.5 dB " +
           (f.released ? juce::String (f.releaseSeconds * 1000.0, 0) + " ms after it stops"
                       : juce::String ("never"));
}

int demo (const Options& o)
{
    PluginLoader loader;
    DuetRenderer::Settings settings;
    auto send = loadOrSay (loader, o.file ("send"), settings.sendBlock);
    auto receiver = loadOrSay (loader, o.file ("receiver"), settings.receiverBlock);
    if (send == nullptr || receiver == nullptr)
        return 1;

    applyReceiverOptions (*receiver, o);
    MessagePump::runFor (50);

    const auto scene = DemoScene::standard ();
    say ("Send:     " + send->instance ().getName () + " (" + o.file ("send").getFullPathName () +
         "), blocks of " + juce::String (settings.sendBlock));
    say ("Receiver: " + receiver->instance ().getName () + " (" + o.file ("receiver").getFullPathName () +
         "), blocks of " + juce::String (settings.receiverBlock) + ", amount " +
         textOf (*receiver, "Amount") + ", attack " + textOf (*receiver, "Attack") + ", release " +
         textOf (*receiver, "Release"));

    const auto result = DuetRenderer::render (*send, *receiver, scene, settings);

    const auto outDir =
        o.has ("out") ? o.file ("out") : juce::File::getCurrentWorkingDirectory ().getChildFile ("out");
    outDir.createDirectory ();
    const bool written =
        WavFiles::write (outDir.getChildFile ("voice.wav"), scene.voice (), DemoScene::kSampleRate) &&
        WavFiles::write (outDir.getChildFile ("music.wav"), scene.music (), DemoScene::kSampleRate) &&
        WavFiles::write (outDir.getChildFile ("ducked-music.wav"), result.ducked, DemoScene::kSampleRate);
    if (!written)
    {
        std::cerr << "cannot write into " << outDir.getFullPathName () << "\n";
        return 1;
    }

    const auto gr =
        DuckingAnalysis::gainReductionDb (scene.music ().getReadPointer (0), result.ducked.getReadPointer (0),
                                          scene.numSamples (), result.receiverLatency);
    say ("\nGain change of the music (Receiver output against its input), every 0.25 s:");
    std::cout << DuckingAnalysis::table (gr, scene, 0.25);

    bool ducked = true;
    for (size_t b = 0; b < scene.bursts ().size (); ++b)
    {
        const auto f = DuckingAnalysis::figuresFor (gr, scene, b);
        say ("voice " + juce::String (scene.bursts ()[b].startSeconds, 1) + "-" +
             juce::String (scene.bursts ()[b].endSeconds, 1) + " s: " + describe (f));
        ducked = ducked && f.depthDb > 1.0 && f.released;
    }

    say ("\nwrote " + outDir.getChildFile ("voice.wav").getFullPathName () +
         ", music.wav and ducked-music.wav");
    if (!ducked)
        std::cerr << "the music was not ducked under the voice\n";
    return ducked ? 0 : 1;
}

/** The timeline's epoch: given on the command line, or handed over in a file that the
    caller writes once every process has said "ready" (a start line for all of them). */
double epochMs (const Options& o)
{
    if (!o.has ("epoch-file"))
        return o.number ("epoch-ms", static_cast<double> (juce::Time::currentTimeMillis ()) + 200.0);

    const auto file = o.file ("epoch-file");
    const auto giveUp = juce::Time::getMillisecondCounter () + 30000;
    while (juce::Time::getMillisecondCounter () < giveUp)
    {
        const auto text = file.loadFileAsString ().trim ();
        if (text.endsWith (";")) // written whole
            return text.upToFirstOccurrenceOf (";", false, false).getDoubleValue ();
        MessagePump::runFor (5);
    }
    return static_cast<double> (juce::Time::currentTimeMillis ());
}

PacedRunner::Settings pacing (const Options& o, int defaultBlock, double defaultLeadMs,
                              const DemoScene& scene)
{
    PacedRunner::Settings s;
    s.leadMs = o.number ("lead-ms", defaultLeadMs);
    s.block = static_cast<int> (o.number ("block", defaultBlock));
    s.startSeconds = o.number ("start", 0.0);
    s.stopSeconds = o.number ("stop", scene.lengthSeconds ());
    return s;
}

int playSend (const Options& o)
{
    const auto scene = DemoScene::standard ();
    auto s = pacing (o, 256, 100.0, scene);

    PluginLoader loader;
    auto send = loadOrSay (loader, o.file ("bundle"), s.block);
    if (send == nullptr)
        return 1;

    send->playHead ().setGivesPosition (!o.has ("no-position"));
    say ("ready");
    s.epochMs = epochMs (o);

    juce::AudioBuffer<float> out (2, scene.numSamples ());
    const auto first = PacedRunner::run (*send, scene.voice (), out, s);
    if (o.has ("linger-ms"))
        lingerAndReportLatency (*send, static_cast<int> (o.number ("linger-ms", 0.0)));
    say ("done " + juce::String (first));
    return 0;
}

int playReceiver (const Options& o)
{
    const auto scene = DemoScene::standard ();
    auto s = pacing (o, 480, 0.0, scene);

    PluginLoader loader;
    auto receiver = loadOrSay (loader, o.file ("bundle"), s.block);
    if (receiver == nullptr)
        return 1;

    receiver->playHead ().setGivesPosition (!o.has ("no-position"));
    applyReceiverOptions (*receiver, o);
    MessagePump::runFor (20);
    say ("ready");
    s.epochMs = epochMs (o);

    juce::AudioBuffer<float> out (2, scene.numSamples ());
    const auto first = PacedRunner::run (*receiver, scene.music (), out, s);

    // Channel 0: the music as fed (from the first processed sample), channel 1: the output.
    juce::AudioBuffer<float> record (2, scene.numSamples ());
    record.clear ();
    record.copyFrom (0, first, scene.music (), 0, first, scene.numSamples () - first);
    record.copyFrom (1, 0, out, 0, 0, scene.numSamples ());
    if (!WavFiles::write (o.file ("out"), record, DemoScene::kSampleRate))
        return 1;
    MessagePump::runFor (static_cast<int> (o.number ("linger-ms", 0.0)));

    say ("done " + juce::String (first) + " " + juce::String (receiver->latencySamples ()));
    // What settings sync left it with.
    say ("attack " + textOf (*receiver, "Attack") + " release " + textOf (*receiver, "Release"));
    return 0;
}

int analyze (const Options& o)
{
    // A recording of a JACK graph: channels hold the Receiver's output, the music that fed
    // it and the voice that fed the Send. Windows are classed by the voice: sounding for at
    // least settle-ms, or silent for at least rest-ms; the rest are transitions.
    double rate = 0.0;
    const auto audio = WavFiles::read (o.file ("wav"), &rate);
    const int outCh = static_cast<int> (o.number ("output-channel", 0));
    const int musicCh = static_cast<int> (o.number ("music-channel", 1));
    const int voiceCh = static_cast<int> (o.number ("voice-channel", 2));
    if (audio.getNumSamples () == 0 || juce::jmax (outCh, musicCh, voiceCh) >= audio.getNumChannels ())
    {
        std::cerr << "cannot read the recording " << o.file ("wav").getFullPathName () << "\n";
        return 1;
    }

    const int window = static_cast<int> (rate * o.number ("window-ms", 50.0) / 1000.0);
    const auto settleMs = o.number ("settle-ms", 700.0);
    const auto restMs = o.number ("rest-ms", 1800.0);
    const auto skip = static_cast<int> (rate * o.number ("skip-seconds", 0.5));

    std::vector<double> during, rest;
    double voiceOnMs = 0.0, voiceOffMs = 0.0;
    juce::String table;

    for (int start = skip; start + window <= audio.getNumSamples (); start += window)
    {
        const auto rms = [&] (int ch) { return audio.getRMSLevel (ch, start, window); };
        const auto music = rms (musicCh), out = rms (outCh), voice = rms (voiceCh);
        const auto windowMs = 1000.0 * window / rate;
        const bool sounding = voice > 0.01f;
        voiceOnMs = sounding ? voiceOnMs + windowMs : 0.0;
        voiceOffMs = sounding ? 0.0 : voiceOffMs + windowMs;

        if (music < 1.0e-4f)
            continue;
        const auto gr = 20.0 * std::log10 (music / std::max (out, 1.0e-9f));
        if (voiceOnMs >= settleMs)
            during.push_back (gr);
        if (voiceOffMs >= restMs)
            rest.push_back (gr);
        table << juce::String (start / rate, 2).paddedLeft (' ', 6) << " s "
              << (sounding ? "voice " : "      ") << juce::String (-gr, 1).paddedLeft (' ', 6) << " dB\n";
    }

    if (o.has ("verbose"))
        std::cout << table;

    const auto median = [] (std::vector<double> v)
    {
        if (v.empty ())
            return std::nan ("");
        std::nth_element (v.begin (), v.begin () + static_cast<long> (v.size () / 2), v.end ());
        return v[v.size () / 2];
    };
    const auto duringDb = median (during), restDb = median (rest);
    say ("windows with voice: " + juce::String ((int) during.size ()) + ", median reduction " +
         juce::String (duringDb, 2) + " dB; windows of rest: " + juce::String ((int) rest.size ()) +
         ", median reduction " + juce::String (restDb, 2) + " dB");

    const bool ok = during.size () >= 5 && rest.size () >= 5 && duringDb >= o.number ("min-duck", 10.0) &&
                    std::abs (restDb) <= o.number ("max-rest", 1.0);
    say (ok ? "ducked under the voice and restored after it" : "FAILED: no ducking as expected");
    return ok ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto options = parse (argc, argv);
    if (options.command == "analyze")
        return analyze (options);

    // The hosted plug-ins post latency and parameter news to this thread's message queue.
    juce::ScopedJuceInitialiser_GUI juce;

    if (options.command == "demo")
        return demo (options);
    if (options.command == "send")
        return playSend (options);
    if (options.command == "receive")
        return playReceiver (options);
    return usage ();
}
