#pragma once

#include "BusAssignmentManager.h"
#include "BusColumnReader.h"
#include "DuckingProcessor.h"
#include "HostParameterEcho.h"
#include "HostTransport.h"
#include "LookaheadChoices.h"
#include "LookaheadDelayLine.h"
#include "LookaheadPresence.h"
#include "MessageThreadHandover.h"
#include "ParametersSyncManager.h"
#include "ReceiverEdition.h"
#include "SharedAudioBusManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** The audio engine of both Receiver editions: delays the music by the lookahead, reads the
    Sends' peaks on its bus column, and ducks (and in Receiver II carves) the music along the
    shaped envelope. The edition decides the name, parameters, sync record, ping product,
    envelope law and editor; the parameters only Receiver II has (the carve's) are an
    optional group, absent in the first edition.

    The delay applied always equals the latency last reported: every report also asks the
    delay line for that length, which it takes at the next block boundary.

    Threads: the constructor, destructor, timer and handed-over work run on the message
    thread; the state calls on the host's thread, which on Linux runs beside the timer until
    an editor opens (JUCE gives the plug-in a message thread of its own), so they share with
    it only atomics and what JUCE guards itself; prepareToPlay on the host's preparing
    thread; processBlock and processBlockBypassed on the audio thread; parameterChanged on
    whichever thread changed the parameter, where it neither locks, allocates nor calls the
    system: what needs the message thread is handed over. The editor reads the atomics and
    parameters below without a lock.
*/
class QuorrinReceiverAudioProcessor : public juce::AudioProcessor,
                                      public juce::AudioProcessorValueTreeState::Listener,
                                      private juce::Timer
{
public:
    static constexpr int kTimerIntervalMs = 1000;
    static constexpr auto& kLookaheadChoicesMs = LookaheadChoices::kLookaheadChoicesMs;

    /** [message thread] The edition must outlive the processor. */
    explicit QuorrinReceiverAudioProcessor (const ReceiverEdition& edition);
    ~QuorrinReceiverAudioProcessor () override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources () override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    juce::AudioProcessorEditor* createEditor () override;
    bool hasEditor () const override { return true; }

    const juce::String getName () const override { return edition.pluginName; }
    const ReceiverEdition& getEdition () const noexcept { return edition; }
    bool acceptsMidi () const override { return false; }
    bool producesMidi () const override { return false; }
    bool isMidiEffect () const override { return false; }
    double getTailLengthSeconds () const override { return 0.0; }

    int getNumPrograms () override { return 1; }
    int getCurrentProgram () override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** "bypass", so that the host's bypass switch is that parameter. Not in the LV2 wrapper:
        JUCE's LV2 client writes the host's "enabled" port into the bypass parameter at every
        block, which overrides the plug-in's own switch and sends the host a change per block.
        There the client calls processBlockBypassed while the host's switch is off, and the
        processor mirrors that switch into "bypass" itself, only when it changes. */
    juce::AudioProcessorParameter* getBypassParameter () const override;

    //==============================================================================
    /** [any thread] Reacts to the listened parameters (seven, and the carve's four). */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** [message thread] Publishes the current lookahead to the presence entry and, unless the
        host plays, to the host as latency and to the delay line. */
    void announceLookaheadLatency ();

    /** [any thread] Whether the host plays: its play head's word, or a block in the last
        250 ms where it gives none. */
    bool isHostPlaying () const noexcept;
    const HostTransport& getTransport () const noexcept { return transport; }

    /** [message thread] False when a Send that ran with this Receiver has a smaller lookahead. */
    bool areLookaheadSendsInSync () const;

    /** [audio thread, or prepareToPlay] Hands the sound parameters to the ducking processor. */
    void updateEnvelopeCoefficients () noexcept;

    //==============================================================================
    /** The edition's parameters, created with the tree's layout (so declared before it). */
    const ReceiverEdition::ParameterGroups parameters;
    juce::AudioProcessorValueTreeState apvts;

    /** Millisecond counter at the last audio block (1 if it read 0); 0 before the first. */
    /** Held voice level for the sidechain meter. */
    std::atomic<float> sidechainLevel{0.0f};
    std::atomic<bool> coefficientsDirty{false};

    float getGainReductionDb () const noexcept
    {
        return ducking.gainReductionDb.load (std::memory_order_relaxed);
    }
    float getCarveReductionDb () const noexcept
    {
        return ducking.carveReductionDb.load (std::memory_order_relaxed);
    }
    bool isSyncJoined () const noexcept { return sync.isJoined (); }

    // Read access for the editor and tests.
    const SharedAudioBusManager& getBus () const noexcept { return bus; }
    const LookaheadPresence& getPresence () const noexcept { return presence; }
    const DuckingProcessor& getDucking () const noexcept { return ducking; }
    const LookaheadDelayLine& getDelayLine () const noexcept { return delayLine; }
    const ParametersSyncManager& getSync () const noexcept { return sync; }
    const BusAssignmentManager& getNumbering () const noexcept { return numbering; }
    /** The delay applied now, which the bus reader's window also takes. */
    int getLookaheadSamples () const noexcept { return delayLine.getDelaySamples (); }
    const MailboxReadReport& getLastReadReport () const noexcept { return lastReport; }

    /** [message thread] The 1000 ms presence upkeep; public so tests can tick it. */
    void runTimerTick () { timerCallback (); }
    /** [message thread] Work handed over from the audio thread (lookahead announcement,
        sync switch, the LV2 host's bypass switch) that the next handover tick would run; public so tests can
       run it. */
    void runPendingLookaheadUpdate () { handover.runPending (); }

    /** [message thread] Bits of the work handed to the message thread. */
    static constexpr std::uint32_t kAnnounceLookahead = 1u << 0;
    static constexpr std::uint32_t kSwitchSync = 1u << 1;
    static constexpr std::uint32_t kMirrorHostBypass = 1u << 2;

private:
    /** [message thread] The public constructor's work, with the layout the parameters are
        added to before the tree takes it. */
    QuorrinReceiverAudioProcessor (const ReceiverEdition& edition,
                                   juce::AudioProcessorValueTreeState::ParameterLayout&& layout);

    /** [message thread] announceLookaheadLatency, told whether the host plays. */
    void announceLookahead (bool hostPlays);

    void timerCallback () override;
    void runHandedOver (std::uint32_t bits);
    /** [audio thread] LV2: which of processBlock (false) and processBlockBypassed (true) the
        host calls; a change is handed over to mirrorHostSwitch. */
    void noteHostSwitch (bool off) noexcept;
    /** [message thread] Sets "bypass" to the host's switch, if it differs. */
    void mirrorHostSwitch ();
    void switchSyncToParameter ();

    DuckingProcessor::Settings readSoundSettings () const noexcept;
    void stampBlock () noexcept;
    /** [audio thread] How the Sends' records are placed for this block: by position while the host plays. */
    BusColumnReader::Timeline timelineOfHost () const noexcept;
    void updateVoiceMeter (float level, int numSamples) noexcept;
    int currentLookaheadMs () const noexcept;

    const ReceiverEdition& edition;

    // Declaration order is teardown order reversed: the sync record goes first, then the
    // counter, the presence entry, the delay line and ducking buffers, the bus and the tree.
    SharedAudioBusManager bus;
    DuckingProcessor ducking{edition.law};
    LookaheadDelayLine delayLine;
    LookaheadPresence presence;
    BusAssignmentManager numbering{BusAssignmentManager::kReceiverCounterObjectName};
    ParametersSyncManager sync{apvts, edition.sync};
    BusColumnReader columnReader;
    HostTransport transport;
    // Last: it goes first, so no handed-over work runs while the rest is torn down.
    MessageThreadHandover handover{[this] (std::uint32_t bits) { runHandedOver (bits); }};

    // LV2 only: the host's bypass switch as the last block saw it (set on the audio thread,
    // read by the handed-over work that mirrors it into "bypass").
    std::atomic<bool> hostSwitchedOff{false};
    MailboxReadReport lastReport;
    float heldVoiceLevel = 0.0f;
    double meterSampleRate = 0.0;
    int decayBlockSize = 0;
    float decayFactor = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorrinReceiverAudioProcessor)
};
