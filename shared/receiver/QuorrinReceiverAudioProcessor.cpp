#include "QuorrinReceiverAudioProcessor.h"

#include "EffectChannels.h"
#include "HostParameterEcho.h"
#include "LookaheadSyncVerdict.h"
#include "ReceiverParameterIDs.h"
#include "StateBlob.h"
#include "UsagePing.h"

#include <cmath>

namespace ids = ReceiverParameterIDs;

namespace
{
/** The listened IDs, in registration order; removal starts with "lookahead". */
constexpr const char* kListenedIds[] = {
    ids::receiver, ids::syncEnabled, ids::attack,     ids::release,    ids::amount,    ids::threshold,
    ids::eqCarve,  ids::carveFreq,   ids::carveDepth, ids::carveWidth, ids::lookahead,
};

float realValue (const juce::RangedAudioParameter* p, float absent = 0.0f) noexcept
{
    return p == nullptr ? absent : p->convertFrom0to1 (p->getValue());
}

bool isOn (const juce::RangedAudioParameter* p) noexcept
{
    return p != nullptr && p->getValue() >= 0.5f;
}

int choiceIndex (const juce::RangedAudioParameter* p) noexcept
{
    return p == nullptr ? 0 : (int) std::lround (realValue (p));
}
} // namespace

QuorrinReceiverAudioProcessor::QuorrinReceiverAudioProcessor (const ReceiverEdition& editionToUse)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Parameters", editionToUse.createParameterLayout())
    , edition (editionToUse)
{
    // The bus, the ducking processor, the delay line, the presence, the counter and the
    // sync record are members, built in that order before this body runs.
    coefficientsDirty.store (false);
    sidechainLevel.store (0.0f);

    // Usage ping: started here, once per process, before the parameters are looked up.
    UsagePing::sendPingOnce (edition.ping);

    attackParam = apvts.getParameter (ids::attack);
    releaseParam = apvts.getParameter (ids::release);
    amountParam = apvts.getParameter (ids::amount);
    thresholdParam = apvts.getParameter (ids::threshold);
    receiverParam = apvts.getParameter (ids::receiver);
    syncParam = apvts.getParameter (ids::syncEnabled);
    bypassParam = apvts.getParameter (ids::bypass);
    lookaheadParam = apvts.getParameter (ids::lookahead);
    carveParam = apvts.getParameter (ids::eqCarve);
    carveFreqParam = apvts.getParameter (ids::carveFreq);
    carveDepthParam = apvts.getParameter (ids::carveDepth);
    carveWidthParam = apvts.getParameter (ids::carveWidth);

    numbering.assignNext (*receiverParam);

    for (const char* id : kListenedIds)
        if (apvts.getParameter (id) != nullptr)
            apvts.addParameterListener (id, this);

    sync.setEnabled (isOn (syncParam));

    const int ms = currentLookaheadMs();
    delayLine.requestAsLatency (*this, (int) LookaheadChoices::samplesFor (ms, LookaheadChoices::kFallbackSampleRate));
    presence.setup (bus.getPresenceTable(), LookaheadPresence::kReceiver, ms);

    startTimer (kTimerIntervalMs);
}

QuorrinReceiverAudioProcessor::~QuorrinReceiverAudioProcessor()
{
    // Nothing may announce a lookahead or keep the presence entry while the rest goes.
    handover.stop();
    stopTimer();
    presence.release();

    apvts.removeParameterListener (ids::lookahead, this);
    for (const char* id : kListenedIds)
        if (juce::String (id) != ids::lookahead)
            apvts.removeParameterListener (id, this);

    // Members then go in reverse order: sync record, counter, presence, delay line and
    // ducking buffers, bus mapping, parameter tree.
}

int QuorrinReceiverAudioProcessor::currentLookaheadMs() const noexcept
{
    return LookaheadChoices::msForIndex (LookaheadChoices::indexOf (lookaheadParam));
}

bool QuorrinReceiverAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return EffectChannels::isSupported (layouts);
}

//==============================================================================
DuckingProcessor::Settings QuorrinReceiverAudioProcessor::readSoundSettings() const noexcept
{
    DuckingProcessor::Settings s;
    s.attackMs = realValue (attackParam);
    s.releaseMs = realValue (releaseParam);
    s.amountDb = realValue (amountParam);
    s.thresholdDb = realValue (thresholdParam);
    s.carveOn = isOn (carveParam);
    s.carveFreq = realValue (carveFreqParam, s.carveFreq);
    s.carveDepth = realValue (carveDepthParam, s.carveDepth);
    s.carveWidth = realValue (carveWidthParam, s.carveWidth);
    return s;
}

void QuorrinReceiverAudioProcessor::updateEnvelopeCoefficients() noexcept
{
    ducking.updateCoefficients (readSoundSettings());
}

void QuorrinReceiverAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    bus.storeSampleRate (sampleRate);
    columnReader.prepare (bus, choiceIndex (receiverParam));

    const int ms = currentLookaheadMs();
    const int length = LookaheadChoices::delaySamplesFor (ms, sampleRate);
    const int longest = LookaheadChoices::delaySamplesFor (LookaheadChoices::kLookaheadChoicesMs.back(), sampleRate);

    // Room for every lookahead, so a later announcement changes the delay without allocating.
    delayLine.prepare (longest, length, LookaheadDelayLine::crossfadeSamplesFor (sampleRate));
    presence.setLookaheadMs (ms);
    delayLine.requestAsLatency (*this, length);
    transport.reset();
    sync.setNonRealtime (isNonRealtime());

    ducking.prepare (sampleRate, maximumExpectedSamplesPerBlock, readSoundSettings());

    meterSampleRate = sampleRate;
    heldVoiceLevel = 0.0f;
    decayBlockSize = 0;
    decayFactor = 1.0f;
}

void QuorrinReceiverAudioProcessor::stampBlock() noexcept
{
    transport.stampBlock ();
    presence.noteBlock();
}

void QuorrinReceiverAudioProcessor::updateVoiceMeter (float level, int numSamples) noexcept
{
    if (level > heldVoiceLevel)
    {
        heldVoiceLevel = level;
    }
    else if (numSamples > 0 && meterSampleRate > 0.0)
    {
        // 20 dB per second.
        if (numSamples != decayBlockSize)
        {
            decayBlockSize = numSamples;
            decayFactor = (float) std::pow (10.0, -(double) numSamples / meterSampleRate);
        }
        heldVoiceLevel *= decayFactor;
        if (heldVoiceLevel < 0.000001f)
            heldVoiceLevel = 0.0f;
    }
    sidechainLevel.store (heldVoiceLevel, std::memory_order_relaxed);
}

void QuorrinReceiverAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock();
    noteHostSwitch (false);
    sync.noteBlock();

    EffectChannels::clearOutputsWithoutInput (*this, buffer);
    const std::int64_t position = transport.nextBlock (getPlayHead(), getSampleRate(), buffer.getNumSamples());
    delayLine.process (buffer, getTotalNumInputChannels());

    if (isOn (bypassParam))
    {
        ducking.reset();
        heldVoiceLevel = 0.0f;
        sidechainLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    if (! bus.isAttached())
        return;

    if (coefficientsDirty.exchange (false))
        updateEnvelopeCoefficients();

    const int n = buffer.getNumSamples();
    lastReport = MailboxReadReport {};
    const auto window = transport.transport() == PlayHeadFollower::Transport::playing
                            ? BusColumnReader::Window::beforeBlock
                            : BusColumnReader::Window::aroundBlock;
    float level = columnReader.readColumn (bus, choiceIndex (receiverParam), position, n, delayLine.getDelaySamples(),
                                           buffer.getNumChannels(), window, lastReport);
    // A record from another process may carry anything; only a real peak may drive the envelope.
    if (! std::isfinite (level) || level < 0.0f)
        level = 0.0f;

    updateVoiceMeter (level, n);
    ducking.process (level, buffer);
}

void QuorrinReceiverAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    stampBlock();
    noteHostSwitch (true);
    EffectChannels::clearOutputsWithoutInput (*this, buffer);
    transport.nextBlock (getPlayHead(), getSampleRate(), buffer.getNumSamples());
    delayLine.process (buffer, getTotalNumInputChannels());
    ducking.reset();
}

//==============================================================================
void QuorrinReceiverAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ids::receiver)
    {
        numbering.noteChoice (choiceIndex (receiverParam));
    }
    else if (parameterID == ids::syncEnabled)
    {
        // Switching adds or removes listeners and starts or stops a timer.
        handover.post (kSwitchSync);
    }
    else if (parameterID == ids::lookahead)
    {
        handover.post (kAnnounceLookahead);
    }
    else
    {
        coefficientsDirty.exchange (true);
    }
}

juce::AudioProcessorParameter* QuorrinReceiverAudioProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParam;
}

void QuorrinReceiverAudioProcessor::noteHostSwitch (bool off) noexcept
{
    if (wrapperType != wrapperType_LV2)
        return;
    if (hostSwitchedOff.exchange (off, std::memory_order_relaxed) != off)
        handover.post (kMirrorHostBypass);
}

void QuorrinReceiverAudioProcessor::mirrorHostSwitch()
{
    const float value = hostSwitchedOff.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
    if (bypassParam == nullptr || bypassParam->getValue() == value)
        return;
    bypassParam->beginChangeGesture();
    bypassParam->setValueNotifyingHost (value);
    bypassParam->endChangeGesture();
}

void QuorrinReceiverAudioProcessor::runHandedOver (std::uint32_t bits)
{
    if ((bits & kMirrorHostBypass) != 0)
        mirrorHostSwitch();
    if ((bits & kSwitchSync) != 0)
        switchSyncToParameter();
    if ((bits & kAnnounceLookahead) != 0)
        announceLookaheadLatency();
}

void QuorrinReceiverAudioProcessor::switchSyncToParameter()
{
    const bool on = isOn (syncParam);
    if (on != sync.isEnabled())
        sync.setEnabled (on);
}

bool QuorrinReceiverAudioProcessor::isHostPlaying() const noexcept
{
    return transport.isHostPlaying ();
}

void QuorrinReceiverAudioProcessor::announceLookaheadLatency()
{
    announceLookahead (isHostPlaying());
}

void QuorrinReceiverAudioProcessor::announceLookahead (bool hostPlays)
{
    const int ms = juce::jlimit (0, 1000, currentLookaheadMs());
    presence.setLookaheadMs (ms);

    // While the host plays it keeps the latency it has, and the delay keeps its length.
    if (hostPlays)
        return;

    delayLine.requestAsLatency (*this, LookaheadChoices::announcedLatencyFor (ms, getSampleRate()));
}

bool QuorrinReceiverAudioProcessor::areLookaheadSendsInSync() const
{
    if (lookaheadParam == nullptr || choiceIndex (lookaheadParam) <= 0)
        return true;
    return LookaheadSyncVerdict::sendsInSync (presence, currentLookaheadMs());
}

void QuorrinReceiverAudioProcessor::timerCallback()
{
    if (bus.isAttached())
        presence.upkeep();
}

//==============================================================================
void QuorrinReceiverAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateBlob::save (apvts, destData);
}

void QuorrinReceiverAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateBlob::restore (apvts, data, sizeInBytes);

    switchSyncToParameter();
    // A restored session's lookahead holds unless the host says it is rolling: hosts that
    // keep calling blocks while stopped would otherwise load it without its latency.
    announceLookahead (
        transport.isPlayingWhenRestoring ());
    HostParameterEcho::settleRestoredValues (*this);
}

juce::AudioProcessorEditor* QuorrinReceiverAudioProcessor::createEditor()
{
    return edition.createEditor (*this);
}
