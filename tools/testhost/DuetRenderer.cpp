/*
 * Drives two hosted plug-ins along one timeline, advancing the Receiver block by block and letting
 * the Send catch up past the Receiver's reach before each step. Audio passes through a scratch
 * block, so the scene's buffers stay unchanged. Both outputs are written at their scene positions,
 * and samples outside the rendered range stay silent.
 */
#include "DuetRenderer.h"

#include "MessagePump.h"

namespace
{
// The plug-in must be prepared for at least this length, and the scratch block is needed because
// process overwrites its buffer.
void processSpan (HostedPlugin& plugin, const juce::AudioBuffer<float>& source,
                  juce::AudioBuffer<float>& destination, int start, int length, std::int64_t timelineOffset)
{
    juce::AudioBuffer<float> block (2, length);
    for (int c = 0; c < 2; ++c)
        block.copyFrom (c, 0, source, c, start, length);

    plugin.process (block, timelineOffset + start);

    for (int c = 0; c < 2; ++c)
        destination.copyFrom (c, start, block, c, 0, length);
}
} // namespace

DuetRenderer::Result DuetRenderer::render (HostedPlugin& send, HostedPlugin& receiver, const DemoScene& scene,
                                           const Settings& settings, int fromSample, int toSample)
{
    // A negative toSample means the end of the scene.
    const int total = toSample < 0 ? scene.numSamples () : juce::jmin (toSample, scene.numSamples ());

    Result result;
    result.ducked.setSize (2, scene.numSamples ());
    result.voiceOut.setSize (2, scene.numSamples ());
    result.ducked.clear ();
    result.voiceOut.clear ();

    // The Receiver's window reaches 1.5 blocks ahead of its block.
    const int reach = settings.receiverBlock + settings.receiverBlock + settings.receiverBlock / 2;
    const auto startMs = juce::Time::getMillisecondCounterHiRes ();
    int sendPos = fromSample;
    int blocks = 0;

    for (int recvPos = fromSample; recvPos < total; recvPos += settings.receiverBlock)
    {
        const int recvLength = juce::jmin (settings.receiverBlock, total - recvPos);

        if (settings.paced)
        {
            // Due times count from the render's start, so delays don't add up: 48000 samples in,
            // the block is due at 1000 ms.
            const auto due = startMs + (recvPos - fromSample) * 1000.0 / DemoScene::kSampleRate;
            MessagePump::runUntil (static_cast<juce::uint32> (due));
        }
        else if (++blocks % 16 == 0)
        {
            MessagePump::dispatchPending ();
        }

        // With blocks of 480 the reach is 1200 samples, so the first pass runs five Send blocks of
        // 256, up to 1280. Near the end the last block is shortened to fit.
        while (sendPos < juce::jmin (total, recvPos + reach))
        {
            const int sendLength = juce::jmin (settings.sendBlock, total - sendPos);
            processSpan (send, scene.voice (), result.voiceOut, sendPos, sendLength, settings.timelineOffset);
            sendPos += sendLength;
        }

        processSpan (receiver, scene.music (), result.ducked, recvPos, recvLength, settings.timelineOffset);
    }

    MessagePump::dispatchPending ();
    result.receiverLatency = receiver.latencySamples ();
    result.sendLatency = send.latencySamples ();
    return result;
}
