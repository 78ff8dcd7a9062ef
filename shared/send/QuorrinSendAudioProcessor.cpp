#include "QuorrinSendAudioProcessor.h"

#include "HostParameterEcho.h"
#include "LookaheadAdoption.h"
#include "LookaheadChoices.h"
#include "SendGate.h"
#include "SendParameterIDs.h"
#include "StateBlob.h"

#include "EffectChannels.h"

#include <cmath>

namespace
{
/** A state property as a lookahead: integers beyond the int range are saturated, so the
    later clamp to 0..1000 sees them as too large or too small. */
int lookaheadFromProperty (const juce::var& value)
{
    const auto raw = value.toString ().getLargeIntValue ();
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min (),
                                            std::numeric_limits<int>::max (), raw);
}
} // namespace

QuorrinSendAudioProcessor::QuorrinSendAudioProcessor (const SendEdition& e)
    : QuorrinSendAudioProcessor (e, juce::AudioProcessorValueTreeState::ParameterLayout{})
{
}

QuorrinSendAudioProcessor::QuorrinSendAudioProcessor (
    const SendEdition& e, juce::AudioProcessorValueTreeState::ParameterLayout&& layout)
    : juce::AudioProcessor (BusesProperties ()
                                .withInput ("Input", juce::AudioChannelSet::stereo (), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo (), true))
    , parameters (e.createParameters (layout))
    , apvts (*this, nullptr, SendParameters::kStateType, std::move (layout))
    , edition (e)
{
    // Before the listener exists, so the automatic number does not count as a user's choice.
    assignment.assignNext (parameters.common.bus);
    apvts.addParameterListener (SendParameterIDs::bus, this);

    lookaheadMs.store (0);
    delayLine.requestAsLatency (*this, 0);

    presence.setup (bus.getPresenceTable (), LookaheadPresence::kSend, 0);
    startTimer (kTimerPeriodMs);
}

QuorrinSendAudioProcessor::~QuorrinSendAudioProcessor ()
{
    stopTimer ();
    presence.release ();
    apvts.removeParameterListener (SendParameterIDs::bus, this);
    delayLine.release ();
}

const juce::String QuorrinSendAudioProcessor::getName () const
{
    return edition.name;
}

bool QuorrinSendAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return EffectChannels::isSupported (layouts);
}

juce::AudioProcessorEditor* QuorrinSendAudioProcessor::createEditor ()
{
    return edition.createEditor (*this);
}

int QuorrinSendAudioProcessor::delaySamplesFor (int ms, double sampleRate) noexcept
{
    // The Receivers' rule: both sides delay by the same number of samples.
    return LookaheadChoices::delaySamplesFor (ms, sampleRate);
}

void QuorrinSendAudioProcessor::prepareToPlay (double sampleRate, int)
{
    bus.storeSampleRate (sampleRate);

    // Room for the longest lookahead, so a later adoption changes the delay without allocating.
    const int L = delaySamplesFor (lookaheadMs.load (), sampleRate);
    delayLine.prepare (delaySamplesFor (kMaxLookaheadMs, sampleRate), L,
                       LookaheadDelayLine::crossfadeSamplesFor (sampleRate));
    delayLine.requestAsLatency (*this, L);
    transport.reset ();

    inputMeter.prepare (sampleRate);
    inputLevel.exchange (0.0f);
    grHistory.reset ();
    gainReductionDb.exchange (0.0f);

    if (parameters.strip)
        channelStrip.prepare (sampleRate, getTotalNumInputChannels ());
}

void QuorrinSendAudioProcessor::stampBlock () noexcept
{
    transport.stampBlock ();
    presence.noteBlock ();
}

void QuorrinSendAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock ();
    EffectChannels::clearOutputsWithoutInput (*this, buffer);

    const int n = buffer.getNumSamples ();
    const auto& strip = parameters.strip;
    const bool preProcess = strip && strip->preProcess.get ();
    const double sampleRate = getSampleRate ();
    const auto position = transport.nextBlock (getPlayHead (), sampleRate, n);

    SendChannelStrip::Settings settings;
    if (strip)
        settings = strip->settings ();
    if (preProcess)
        channelStrip.run (buffer, settings);

    if (bus.isAttached ())
    {
        bus.storeSampleRateIfChanged (sampleRate);
        const int row = parameters.common.bus.getIndex ();
        const bool sendBypass = strip && strip->sendBypass.get ();
        const auto peaks =
            SendGate::apply (SendGate::measure (buffer), parameters.common.gate.get (), sendBypass);
        bus.publish (position, n, peaks.peak0, peaks.peak1, row);
    }

    delayLine.process (buffer, getTotalNumInputChannels ());

    // The meter runs with or without the bus, so it also works on a machine without it.
    inputLevel.exchange (inputMeter.update (buffer));

    if (!strip)
        return;

    if (!preProcess)
        channelStrip.run (buffer, settings);

    // With the strip before the delay, the meter shows the reduction of the audio leaving now.
    const float current = channelStrip.getGainReductionDb ();
    const float delayed = grHistory.push (n, current, delayLine.getDelaySamples ());
    gainReductionDb.exchange (preProcess ? delayed : current);
}

void QuorrinSendAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    stampBlock ();
    EffectChannels::clearOutputsWithoutInput (*this, buffer);
    transport.nextBlock (getPlayHead (), getSampleRate (), buffer.getNumSamples ());
    // Keeps the latency the host compensates true while bypassed.
    delayLine.process (buffer, getTotalNumInputChannels ());
    inputLevel.exchange (0.0f);
    gainReductionDb.exchange (0.0f);
}

void QuorrinSendAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == SendParameterIDs::bus)
        assignment.noteChoice (parameters.common.bus.getIndex ());
}

void QuorrinSendAudioProcessor::timerCallback ()
{
    presence.upkeep ();

    // Never while the host plays.
    if (isHostPlaying ())
        return;

    const auto runStart = presence.runStartMs.load (std::memory_order_relaxed);
    if (presence.heldEntry () == nullptr || runStart == 0)
        return;

    LookaheadAdoption::Own own;
    own.index = presence.index.load ();
    own.runStartMs = runStart;
    own.lastBlockMs = presence.lastBlockMs.load (std::memory_order_relaxed);

    const int target = LookaheadAdoption::chooseLookaheadMs (presence.table, own);
    if (target != LookaheadAdoption::kNoChange && target != lookaheadMs.load ())
        adoptLookaheadMs (target, "timer");
}

void QuorrinSendAudioProcessor::adoptLookaheadMs (int ms, const juce::String&)
{
    const juce::ScopedLock lock (stateLock);
    ms = juce::jlimit (0, kMaxLookaheadMs, ms);
    lookaheadMs.exchange (ms);
    presence.setLookaheadMs (ms);
    apvts.state.setProperty (kLookaheadProperty, ms, nullptr);

    const double rate = getSampleRate () > 0.0 ? getSampleRate () : kFallbackSampleRate;
    delayLine.requestAsLatency (*this, delaySamplesFor (ms, rate));
}

bool QuorrinSendAudioProcessor::isHostPlaying () const noexcept
{
    return transport.isHostPlaying ();
}

void QuorrinSendAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.setProperty (kLookaheadProperty, (int) lookaheadMs.load (), nullptr);
    StateBlob::save (apvts, destData);
}

void QuorrinSendAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    int ms = 0;
    {
        const juce::ScopedLock lock (stateLock);
        StateBlob::restore (apvts, data, sizeInBytes);
        if (apvts.state.hasProperty (kLookaheadProperty))
            ms = lookaheadFromProperty (apvts.state.getProperty (kLookaheadProperty));
    }
    // Parameters only: the host hears of them without the lock held.
    HostParameterEcho::settleRestoredValues (*this);

    // Hosts that keep calling blocks while stopped would otherwise load a session's
    // lookahead without its latency.
    if (transport.isPlayingWhenRestoring ())
    {
        // Playing: the latency must not jump under the host; it follows at the next
        // adoption or preparation.
        const juce::ScopedLock lock (stateLock);
        const int limited = juce::jlimit (0, kMaxLookaheadMs, ms);
        lookaheadMs.exchange (limited);
        presence.setLookaheadMs (limited);
        return;
    }

    adoptLookaheadMs (ms, "restore");
}
