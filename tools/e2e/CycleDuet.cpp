/*
 * Plays a synthetic voice into a Send and constant-level music into a Receiver, block by block,
 * and keeps the Receiver's first output channel. Because the music is constant, any output sample
 * divided by kMusicLevel is the gain at that moment, with no averaging needed. render runs both
 * plug-ins in equal blocks in a chosen order, while renderAhead lets the Send run ahead with its
 * own block size. The measuring methods then take such an output and count in music time, shifting
 * by the given latency to find the matching output sample.
 */
#include "CycleDuet.h"

#include <algorithm>
#include <cmath>

CycleDuet::CycleDuet (double sampleRate, double lengthSeconds, std::vector<Word> words)
    : rate (sampleRate)
    , length ((int) std::lround (lengthSeconds * sampleRate))
    , voiceWords (std::move (words))
{
}

// A square wave that changes sign every 20 samples, which is 1200 Hz at 48 kHz. The sign comes
// from the absolute sample number, so the wave runs on unbroken across blocks. A word's end is
// exclusive: 1.0 to 1.5 s at 48 kHz covers samples 48000 to 71999.
float CycleDuet::voiceAt (int sample) const noexcept
{
    const double t = sample / rate;
    for (const auto& w : voiceWords)
        if (t >= w.startSeconds && t < w.endSeconds)
            return (sample / 20) % 2 == 0 ? kVoiceLevel : -kVoiceLevel;
    return 0.0f;
}

std::vector<float> CycleDuet::render (HostedPlugin& send, HostedPlugin& receiver, int blockSize,
                                      std::int64_t startPosition, Order order, Timeline timeline,
                                      std::int64_t toldOffset) const
{
    std::vector<float> out ((size_t) length, 0.0f);
    juce::AudioBuffer<float> voice (2, blockSize), music (2, blockSize);
    int cycle = 0;

    for (int start = 0; start < length; start += blockSize, ++cycle)
    {
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and then 488.
        const int n = std::min (blockSize, length - start);
        voice.setSize (2, n, false, false, true);
        music.setSize (2, n, false, false, true);
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                // Both buffers are refilled for every block, since processing may have overwritten
                // them.
                voice.setSample (ch, i, voiceAt (start + i));
                music.setSample (ch, i, kMusicLevel);
            }

        // When alternating, even cycles run the Send first and odd cycles the Receiver, starting
        // with the Send.
        const bool sendFirst = order == Order::sendFirst || (order == Order::alternating && cycle % 2 == 0);
        // Unless the timeline rolls, every block is told the same position. toldOffset shifts only
        // the position told to both plug-ins, not the voice that is played.
        const auto position =
            (timeline == Timeline::rolling ? startPosition + start : startPosition) + toldOffset;
        if (sendFirst)
            send.process (voice, position);
        receiver.process (music, position);
        if (!sendFirst)
            send.process (voice, position);

        for (int i = 0; i < n; ++i)
            out[(size_t) (start + i)] = music.getSample (0, i);
    }
    return out;
}

std::vector<std::vector<float>> CycleDuet::renderAhead (HostedPlugin& send, HostedPlugin& receiver,
                                                        int sendBlock, int receiverBlock,
                                                        std::int64_t startPosition, std::int64_t sendLead,
                                                        const std::vector<Run>& runs)
{
    std::vector<std::vector<float>> outputs;
    juce::AudioBuffer<float> voice (2, sendBlock), music (2, receiverBlock);

    // The plug-ins are not reset between runs, so they carry their state over while the position
    // jumps back to the start.
    for (const auto& run : runs)
    {
        const auto& scene = *run.scene;
        const auto length = (std::int64_t) std::llround (run.seconds * scene.rate);
        auto& out = outputs.emplace_back ((size_t) length, 0.0f);
        std::int64_t sent = 0; // samples of the run the Send has played

        for (std::int64_t start = 0; start < length; start += receiverBlock)
        {
            // Sends whole blocks until the Send has passed the Receiver's block start. With Send
            // blocks of 512 and Receiver blocks of 1024, one is sent before start 0 and two more
            // before start 1024; with larger Send blocks, some Receiver blocks need none.
            for (; sent <= start; sent += sendBlock)
            {
                const auto at = sendLead + sent; // the Send's place in the scene
                voice.setSize (2, sendBlock, false, false, true);
                for (int i = 0; i < sendBlock; ++i)
                {
                    // Full Send blocks and the lead can reach past the scene's end, where the
                    // voice is silent.
                    const float v = at + i < scene.length ? scene.voiceAt ((int) (at + i)) : 0.0f;
                    voice.setSample (0, i, v);
                    voice.setSample (1, i, v);
                }
                send.process (voice, startPosition + at);
            }

            const int n = (int) std::min<std::int64_t> (receiverBlock, length - start);
            music.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (music.getWritePointer (ch), kMusicLevel, n);
            receiver.process (music, startPosition + start);

            for (int i = 0; i < n; ++i)
                out[(size_t) (start + i)] = music.getSample (0, i);
        }
    }
    return outputs;
}

double CycleDuet::gainDbAt (const std::vector<float>& output, int latencySamples, double musicSeconds) const
{
    // Music from time t leaves the Receiver latencySamples later: 1.0 s at 48 kHz with a latency
    // of 480 is read at index 48480. A time outside the output gives NaN.
    const auto i = (long) std::lround (musicSeconds * rate) + latencySamples;
    if (i < 0 || i >= (long) output.size ())
        return std::nan ("");
    // The floor keeps the logarithm finite for a zero or negative sample, giving -180 dB; half the
    // music level gives about -6 dB.
    return 20.0 * std::log10 (std::max (1.0e-9, (double) output[(size_t) i] / kMusicLevel));
}

// Compares samples with a linear threshold, so -6 dB means about 0.501 of the music level. The
// result is in music time, with the latency taken off again; -1 means the gain never fell below
// the threshold.
double CycleDuet::firstTimeBelow (const std::vector<float>& output, int latencySamples, double fromSeconds,
                                  double thresholdDb) const
{
    const double threshold = kMusicLevel * std::pow (10.0, thresholdDb / 20.0);
    for (long i = std::max (0L, (long) std::lround (fromSeconds * rate) + latencySamples);
         i < (long) output.size (); ++i)
        if (output[(size_t) i] < threshold)
            return (double) (i - latencySamples) / rate;
    return -1.0;
}

double CycleDuet::lowestGainDb (const std::vector<float>& output, int latencySamples, double fromSeconds,
                                double toSeconds) const
{
    double lowest = 0.0;
    // The order of arguments matters: std::min keeps its first one when the second is NaN, so
    // times outside the output are passed over. Starting from 0 dB, the result is never positive,
    // even if the music was raised.
    for (double t = fromSeconds; t <= toSeconds; t += 1.0 / rate)
        lowest = std::min (lowest, gainDbAt (output, latencySamples, t));
    return lowest;
}

// The counterpart for a gain that recovers. fromSeconds should lie inside the duck, since a sample
// already above the threshold there is returned at once.
double CycleDuet::firstTimeAbove (const std::vector<float>& output, int latencySamples, double fromSeconds,
                                  double thresholdDb) const
{
    const double threshold = kMusicLevel * std::pow (10.0, thresholdDb / 20.0);
    for (long i = std::max (0L, (long) std::lround (fromSeconds * rate) + latencySamples);
         i < (long) output.size (); ++i)
        if (output[(size_t) i] > threshold)
            return (double) (i - latencySamples) / rate;
    return -1.0;
}
