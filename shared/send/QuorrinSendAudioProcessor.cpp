#include "QuorrinSendAudioProcessor.h"

#include "HostParameterEcho.h"
#include "LookaheadAdoption.h"
#include "LookaheadChoices.h"
#include "SendGate.h"
#include "SendParameters.h"
#include "StateBlob.h"

#include "EffectChannels.h"

#include <cmath>

namespace
{
/** The parameter of that ID and type; null when the edition has none. */
template <typename ParameterType>
ParameterType* lookUp (juce::AudioProcessorValueTreeState& apvts, const char* id)
{
    return dynamic_cast<ParameterType*> (apvts.getParameter (id));
}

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
    : juce::AudioProcessor (BusesProperties ()
                                .withInput ("Input", juce::AudioChannelSet::stereo (), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo (), true))
    , apvts (*this, nullptr, SendParameters::kStateType, e.createLayout ())
    , edition (e)
{
    busParam = lookUp<juce::AudioParameterChoice> (apvts, SendParameters::bus);
    gateParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::gate);
    jassert (busParam != nullptr && gateParam != nullptr);
    compEnabledParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::compEnabled);
    eqEnabledParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::eqEnabled);
    compressorFirstParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::compressorFirst);
    preProcessParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::preProcess);
    sendBypassParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::sendBypass);
    compThresholdParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::compThreshold);
    compMakeupParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::compMakeup);
    compLimitParam = lookUp<juce::AudioParameterBool> (apvts, SendParameters::compLimit);
    lowShelfFreqParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::lowShelfFreq);
    lowShelfGainParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::lowShelfGain);
    peakFreqParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::peakFreq);
    peakGainParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::peakGain);
    peakQParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::peakQ);
    highShelfFreqParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::highShelfFreq);
    highShelfGainParam = lookUp<juce::AudioParameterFloat> (apvts, SendParameters::highShelfGain);
    // The strip runs only with every one of its parameters there.
    stripEnabled = edition.hasChannelStrip && compEnabledParam != nullptr && eqEnabledParam != nullptr &&
                   compressorFirstParam != nullptr && preProcessParam != nullptr &&
                   sendBypassParam != nullptr && compThresholdParam != nullptr &&
                   compMakeupParam != nullptr && compLimitParam != nullptr && lowShelfFreqParam != nullptr &&
                   lowShelfGainParam != nullptr && peakFreqParam != nullptr && peakGainParam != nullptr &&
                   peakQParam != nullptr && highShelfFreqParam != nullptr && highShelfGainParam != nullptr;

    // Before the listener exists, so the automatic number does not count as a user's choice.
    assignment.assignNext (*busParam);
    apvts.addParameterListener (SendParameters::bus, this);

    lookaheadMs.store (0);
    delayLine.requestAsLatency (*this, 0);

    presence.setup (bus.getPresenceTable (), LookaheadPresence::kSend, 0);
    startTimer (kTimerPeriodMs);
}

QuorrinSendAudioProcessor::~QuorrinSendAudioProcessor ()
{
    stopTimer ();
    presence.release ();
    apvts.removeParameterListener (SendParameters::bus, this);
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

    if (stripEnabled)
        channelStrip.prepare (sampleRate, getTotalNumInputChannels ());
}

void QuorrinSendAudioProcessor::stampBlock () noexcept
{
    transport.stampBlock ();
    presence.noteBlock ();
}

SendChannelStrip::Settings QuorrinSendAudioProcessor::readStripSettings () const noexcept
{
    SendChannelStrip::Settings s;
    s.compEnabled = compEnabledParam->get ();
    s.eqEnabled = eqEnabledParam->get ();
    s.compressorFirst = compressorFirstParam->get ();
    s.compressor.thresholdAmount = compThresholdParam->get ();
    s.compressor.limit = compLimitParam->get ();
    s.compressor.makeupDb = compMakeupParam->get ();
    s.lowShelfFreq = lowShelfFreqParam->get ();
    s.lowShelfGain = lowShelfGainParam->get ();
    s.peakFreq = peakFreqParam->get ();
    s.peakGain = peakGainParam->get ();
    s.peakQ = peakQParam->get ();
    s.highShelfFreq = highShelfFreqParam->get ();
    s.highShelfGain = highShelfGainParam->get ();
    return s;
}

void QuorrinSendAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock ();
    EffectChannels::clearOutputsWithoutInput (*this, buffer);

    const int n = buffer.getNumSamples ();
    const bool preProcess = stripEnabled && preProcessParam->get ();
    const double sampleRate = getSampleRate ();
    const auto position = transport.nextBlock (getPlayHead (), sampleRate, n);

    SendChannelStrip::Settings strip;
    if (stripEnabled)
        strip = readStripSettings ();
    if (preProcess)
        channelStrip.run (buffer, strip);

    if (bus.isAttached ())
    {
        bus.storeSampleRateIfChanged (sampleRate);
        const int row = busParam->getIndex ();
        const bool sendBypass = stripEnabled && sendBypassParam->get ();
        const auto peaks = SendGate::apply (SendGate::measure (buffer), gateParam->get (), sendBypass);
        bus.publish (position, n, peaks.peak0, peaks.peak1, row);
    }

    delayLine.process (buffer, getTotalNumInputChannels ());

    // The meter runs with or without the bus, so it also works on a machine without it.
    inputLevel.exchange (inputMeter.update (buffer));

    if (!stripEnabled)
        return;

    if (!preProcess)
        channelStrip.run (buffer, strip);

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
    if (parameterID == SendParameters::bus)
        assignment.noteChoice (busParam->getIndex ());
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
    apvts.state.setProperty (kLookaheadProperty, (int) lookaheadMs.load (), nullptr);
    StateBlob::save (apvts, destData);
}

void QuorrinSendAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateBlob::restore (apvts, data, sizeInBytes);
    HostParameterEcho::settleRestoredValues (*this);

    const int ms = apvts.state.hasProperty (kLookaheadProperty)
                       ? lookaheadFromProperty (apvts.state.getProperty (kLookaheadProperty))
                       : 0;

    // Hosts that keep calling blocks while stopped would otherwise load a session's
    // lookahead without its latency.
    if (transport.isPlayingWhenRestoring ())
    {
        // Playing: the latency must not jump under the host; it follows at the next
        // adoption or preparation.
        const int limited = juce::jlimit (0, kMaxLookaheadMs, ms);
        lookaheadMs.exchange (limited);
        presence.setLookaheadMs (limited);
        return;
    }

    adoptLookaheadMs (ms, "restore");
}
