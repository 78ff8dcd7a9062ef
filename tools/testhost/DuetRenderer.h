#pragma once

#include "DemoScene.h"
#include "HostedPlugin.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Plays a Send (on the voice) and a Receiver (on the music) of one host over one
    timeline, block by block, each with its own block size, as a host with two tracks does.

    Before each Receiver block the Send has run at least as far as the Receiver's window
    reaches, so in one process the result does not depend on thread timing. With paced
    on, blocks follow the wall clock (the plug-ins' run and timer rules need real time);
    otherwise the render runs as fast as it can, pumping messages now and then.

    [message thread] (the test host runs audio and messages on one thread).
*/
class DuetRenderer
{
public:
    struct Settings
    {
        int sendBlock = 256;
        int receiverBlock = 480;
        bool paced = false;
        std::int64_t timelineOffset = 0; // timeline position of the scene's first sample
    };

    struct Result
    {
        juce::AudioBuffer<float> ducked;   // the Receiver's output, as long as the scene
        juce::AudioBuffer<float> voiceOut; // the Send's output
        int receiverLatency = 0;
        int sendLatency = 0;
    };

    /** Renders [fromSample, toSample) of the scene (the whole scene by default). */
    static Result render (HostedPlugin& send, HostedPlugin& receiver, const DemoScene& scene,
                          const Settings& settings, int fromSample = 0, int toSample = -1);
};
