#pragma once

#include "HostedPlugin.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** A Send on a voice and a Receiver on a music bed in one host, run one cycle at a time with
    the same block size, either plug-in first, as a host that runs its tracks on several threads
    may order them from one cycle to the next.

    The scene is made to be measured: the voice is a square wave (every block's peak is its
    amplitude) in words, the music a constant level, so the Receiver's gain can be read off
    each output sample. [message thread] (the test host runs audio and messages on one thread).
*/
class CycleDuet
{
public:
    struct Word
    {
        double startSeconds, endSeconds;
    };

    enum class Order
    {
        sendFirst,
        receiverFirst,
        alternating // Send first in even cycles, Receiver first in odd ones
    };

    /** How the host's position moves: on with every block, or standing still (a stopped host
        that keeps running blocks with live input). */
    enum class Timeline
    {
        rolling,
        standing
    };

    static constexpr float kMusicLevel = 0.25f;
    static constexpr float kVoiceLevel = 0.5f;

    CycleDuet (double sampleRate, double lengthSeconds, std::vector<Word> words);

    /** Renders the whole scene from timeline position startPosition on (or, standing, at it), in
        blocks of blockSize, and returns the Receiver's output (channel 0). Both plug-ins are
        told each block's position plus toldOffset: a host that compensates latency tells its
        plug-ins positions shifted by it. */
    std::vector<float> render (HostedPlugin& send, HostedPlugin& receiver, int blockSize,
                               std::int64_t startPosition, Order order, Timeline timeline = Timeline::rolling,
                               std::int64_t toldOffset = 0) const;

    /** A stretch the host plays from its start, for a time, with the voice of scene. */
    struct Run
    {
        const CycleDuet* scene;
        double seconds;
    };

    /** Plays runs one after another over the same stretch of the timeline from startPosition,
        each from its start (a host that relocates back, or stops and plays again), as a host
        that hands the Send positions sendLead ahead of the Receiver's (a plug-in with latency
        after the Send on the voice track): the Send, in blocks of sendBlock, plays the voice at
        the positions it is told; the Receiver runs blocks of receiverBlock, and before each of
        them the Send runs every block that began before or with it. Returns the Receiver's
        output (channel 0) of each run. */
    static std::vector<std::vector<float>> renderAhead (HostedPlugin& send, HostedPlugin& receiver,
                                                        int sendBlock, int receiverBlock,
                                                        std::int64_t startPosition, std::int64_t sendLead,
                                                        const std::vector<Run>& runs);

    /** The Receiver's gain in dB at a time of the music (its output delayed by latencySamples). */
    double gainDbAt (const std::vector<float>& output, int latencySamples, double musicSeconds) const;

    /** The lowest gain in dB over the music's times [fromSeconds, toSeconds]. */
    double lowestGainDb (const std::vector<float>& output, int latencySamples, double fromSeconds,
                         double toSeconds) const;

    /** The first time of the music, from fromSeconds on, at which the Receiver's gain lies below
        thresholdDb; -1 if never. */
    double firstTimeBelow (const std::vector<float>& output, int latencySamples, double fromSeconds,
                           double thresholdDb) const;

    /** The first time of the music, from fromSeconds on, at which the Receiver's gain is back
        above thresholdDb; -1 if never. */
    double firstTimeAbove (const std::vector<float>& output, int latencySamples, double fromSeconds,
                           double thresholdDb) const;

    const std::vector<Word>& words () const noexcept { return voiceWords; }
    double sampleRate () const noexcept { return rate; }
    int numSamples () const noexcept { return length; }

private:
    float voiceAt (int sample) const noexcept;

    double rate;
    int length;
    std::vector<Word> voiceWords;
};
