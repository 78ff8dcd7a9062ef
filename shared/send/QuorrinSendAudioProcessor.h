#pragma once

#include "GainReductionHistory.h"
#include "HeldPeakMeter.h"
#include "SendChannelStrip.h"
#include "SendEdition.h"

#include "BusAssignmentManager.h"
#include "HostParameterEcho.h"
#include "HostTransport.h"
#include "LookaheadDelayLine.h"
#include "LookaheadPresence.h"
#include "SharedAudioBusManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

/** The Send audio processor of both editions: publishes the gated peaks of its voice into
    the shared bus, runs the channel strip (Send II) before or after measuring, delays its
    audio by the lookahead it adopts from the Receivers and saves its parameters with that
    lookahead.

    The delay applied always equals the latency last reported: every report also asks the
    delay line for that length, which it takes at the next block boundary.
*/
class QuorrinSendAudioProcessor : public juce::AudioProcessor,
                                  private juce::AudioProcessorValueTreeState::Listener,
                                  private juce::Timer
{
public:
    static constexpr const char* kLookaheadProperty = "lookaheadMs";
    static constexpr int kTimerPeriodMs = 250;
    static constexpr int kMaxLookaheadMs = 1000;
    static constexpr double kFallbackSampleRate = 48000.0;

    /** [message thread] The edition must outlive the processor. */
    explicit QuorrinSendAudioProcessor (const SendEdition& edition);
    /** [message thread] */
    ~QuorrinSendAudioProcessor () override;

    const juce::String getName () const override;

    /** [audio thread] */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources () override {}

    /** [audio thread] */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** [audio thread] The host bypasses the Send: only the delay and the presence stamps run. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds () const override { return 0.0; }
    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    bool isMidiEffect () const override { return false; }

    /** [message thread] */
    juce::AudioProcessorEditor* createEditor () override;
    bool hasEditor () const override { return true; }

    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    /** [host's thread] */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** [host's thread] A damaged blob leaves the parameters as they are. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** Mono in and out, or stereo in and out. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** [message thread] Every 250 ms: presence upkeep and, while stopped, lookahead adoption. */
    void timerCallback () override;

    /** [message thread or host's thread] Takes ms (limited to 0..1000) as the lookahead:
        presence entry, state property and reported latency change at once, the delay at the
        next block. reason only says who asked. */
    void adoptLookaheadMs (int ms, const juce::String& reason);

    /** The delay in samples for a lookahead at a rate, rounded to the nearest sample (0 when
        that is below one). */
    static int delaySamplesFor (int lookaheadMs, double sampleRate) noexcept;

    // [any thread] read-only views for the editor and tests.
    const SharedAudioBusManager& getBus () const noexcept { return bus; }
    const LookaheadPresence& getPresence () const noexcept { return presence; }
    const BusAssignmentManager& getAssignment () const noexcept { return assignment; }
    int getDelaySamples () const noexcept { return delayLine.getDelaySamples (); }

    /** [any thread] Whether the host plays: its play head's word, or a block in the last
        250 ms where it gives none. */
    bool isHostPlaying () const noexcept;
    const HostTransport& getTransport () const noexcept { return transport; }
    float getCompressorGainReductionDb () const noexcept { return channelStrip.getGainReductionDb (); }
    const SendEdition& getEdition () const noexcept { return edition; }

    /** The edition's parameters, created with the tree's layout (so declared before it). */
    const SendEdition::ParameterGroups parameters;
    juce::AudioProcessorValueTreeState apvts;

    std::atomic<float> inputLevel{0.0f};      // held input peak, linear
    std::atomic<float> gainReductionDb{0.0f}; // compressor reduction for the meter, dB
    std::atomic<std::int32_t> lookaheadMs{0}; // the lookahead in use, 0..1000 ms

private:
    /** [message thread] The public constructor's work, with the layout the parameters are
        added to before the tree takes it. */
    QuorrinSendAudioProcessor (const SendEdition& edition,
                               juce::AudioProcessorValueTreeState::ParameterLayout&& layout);

    /** Runs on any thread; only "bus" is registered. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void stampBlock () noexcept;

    const SendEdition& edition;
    SharedAudioBusManager bus;
    BusAssignmentManager assignment{BusAssignmentManager::kSendCounterObjectName};
    SendChannelStrip channelStrip;
    LookaheadDelayLine delayLine;
    HeldPeakMeter inputMeter;
    GainReductionHistory grHistory;
    LookaheadPresence presence;
    HostTransport transport;

    /** Held while the state tree or the lookahead it records changes or is read: on Linux
        JUCE runs the timer on a message thread of the plug-in's own until an editor opens,
        while hosts save and restore on theirs. Never taken by the audio thread. */
    juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinSendAudioProcessor)
};
