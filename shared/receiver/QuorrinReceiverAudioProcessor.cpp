/*
 * Delays the incoming music, reads the voice level for the same stretch of time from the shared
 * bus, and lets the ducking processor lower the music by it. Parameter changes take two routes:
 * sound settings raise a dirty flag that the next ducked block consumes, while sync and lookahead
 * changes are posted as bits and run later on the message thread. The receiver choice is read
 * afresh in each block. Every audio callback stamps the transport and runs the delay line,
 * bypassed or not, so the reported latency stays true. prepareToPlay must size the delay and the
 * envelope before blocks arrive.
 */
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
float realValue (const juce::RangedAudioParameter& p) noexcept
{
    return p.convertFrom0to1 (p.getValue ());
}

bool isOn (const juce::RangedAudioParameter& p) noexcept
{
    // Compares the normalised value, so it suits switches, whose two states are 0 and 1.
    return p.getValue () >= 0.5f;
}

int choiceIndex (const juce::RangedAudioParameter& p) noexcept
{
    // Rounds instead of truncating, because a converted value can land just below a whole number:
    // 2.9999 must give 3, not 2.
    return (int) std::lround (realValue (p));
}

// The audio thread asks for the receiver choice every block: the index as the choice keeps it.
int choiceIndex (const juce::AudioParameterChoice& p) noexcept
{
    return p.getIndex ();
}

/** The listened parameters, in registration order; removal starts with "lookahead". Without
    the carve, its four are left out. */
juce::Array<juce::RangedAudioParameter*> listenedParameters (const ReceiverEdition::ParameterGroups& groups)
{
    const auto& common = groups.common;
    juce::Array<juce::RangedAudioParameter*> listened{&common.receiver, &common.syncEnabled,
                                                      &common.attack,   &common.release,
                                                      &common.amount,   &common.threshold};
    if (const auto& carve = groups.carve)
        listened.addArray (std::initializer_list<juce::RangedAudioParameter*>{
            &carve->eqCarve, &carve->frequency, &carve->depth, &carve->width});
    listened.add (&common.lookahead);
    return listened;
}
} // namespace

// The empty layout is a temporary that lives until the delegated constructor has finished, long
// enough for the parameters to be added to it and the tree to take it.
QuorrinReceiverAudioProcessor::QuorrinReceiverAudioProcessor (const ReceiverEdition& editionToUse)
    : QuorrinReceiverAudioProcessor (editionToUse, juce::AudioProcessorValueTreeState::ParameterLayout{})
{
}

// The initialisers depend on declaration order: createParameters fills the layout first, then the
// tree moves it away. They use editionToUse because the edition reference is declared after both
// and is not yet bound at that point.
QuorrinReceiverAudioProcessor::QuorrinReceiverAudioProcessor (
    const ReceiverEdition& editionToUse, juce::AudioProcessorValueTreeState::ParameterLayout&& layout)
    : juce::AudioProcessor (BusesProperties ()
                                .withInput ("Input", juce::AudioChannelSet::stereo (), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo (), true))
    , parameters (editionToUse.createParameters (layout))
    , apvts (*this, nullptr, "Parameters", std::move (layout))
    , edition (editionToUse)
{
    // The bus, the ducking processor, the delay line, the presence, the counter and the
    // sync record are members, built in that order before this body runs.
    coefficientsDirty.store (false);
    sidechainLevel.store (0.0f);

    // Usage ping: started here, once per process, before the parameters are listened to.
    UsagePing::sendPingOnce (edition.ping);

    // Runs before the listeners are added, so a receiver choice set here does not come back
    // through parameterChanged.
    numbering.assignNext (parameters.common.receiver);

    for (auto* parameter : listenedParameters (parameters))
        apvts.addParameterListener (parameter->paramID, this);

    sync.setEnabled (isOn (parameters.common.syncEnabled));

    const int ms = currentLookaheadMs ();
    // The host's sample rate is not known yet, so the first latency uses the fallback rate;
    // prepareToPlay requests it again with the real one.
    delayLine.requestAsLatency (
        *this, (int) LookaheadChoices::samplesFor (ms, LookaheadChoices::kFallbackSampleRate));
    presence.setup (bus.getPresenceTable (), LookaheadPresence::kReceiver, ms);

    startTimer (kTimerIntervalMs);
}

QuorrinReceiverAudioProcessor::~QuorrinReceiverAudioProcessor ()
{
    // Nothing may announce a lookahead or keep the presence entry while the rest goes.
    handover.stop ();
    // The timer stops before the entry is released, so no upkeep can run on a presence that has
    // been given back.
    stopTimer ();
    presence.release ();

    const auto listened = listenedParameters (parameters);
    apvts.removeParameterListener (ids::lookahead, this);
    for (auto* parameter : listened)
        if (parameter != &parameters.common.lookahead)
            apvts.removeParameterListener (parameter->paramID, this);

    // Members then go in reverse order: sync record, counter, presence, delay line and
    // ducking buffers, bus mapping, parameter tree.
}

int QuorrinReceiverAudioProcessor::currentLookaheadMs () const noexcept
{
    return LookaheadChoices::msForIndex (LookaheadChoices::indexOf (&parameters.common.lookahead));
}

bool QuorrinReceiverAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return EffectChannels::isSupported (layouts);
}

//==============================================================================
DuckingProcessor::Settings QuorrinReceiverAudioProcessor::readSoundSettings () const noexcept
{
    const auto& common = parameters.common;
    DuckingProcessor::Settings s;
    s.attackMs = realValue (common.attack);
    s.releaseMs = realValue (common.release);
    s.amountDb = realValue (common.amount);
    s.thresholdDb = realValue (common.threshold);
    if (const auto& carve = parameters.carve)
    {
        s.carveOn = isOn (carve->eqCarve);
        s.carveFreq = realValue (carve->frequency);
        s.carveDepth = realValue (carve->depth);
        s.carveWidth = realValue (carve->width);
    }
    return s;
}

void QuorrinReceiverAudioProcessor::updateEnvelopeCoefficients () noexcept
{
    ducking.updateCoefficients (readSoundSettings ());
}

void QuorrinReceiverAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    bus.storeSampleRate (sampleRate);
    columnReader.prepare (bus, choiceIndex (parameters.common.receiver));

    const int ms = currentLookaheadMs ();
    // The current delay and the largest possible one are computed at the same rate: the first sets
    // the length in use, the second the capacity.
    const int length = LookaheadChoices::delaySamplesFor (ms, sampleRate);
    const int longest =
        LookaheadChoices::delaySamplesFor (LookaheadChoices::kLookaheadChoicesMs.back (), sampleRate);

    // Room for every lookahead, so a later announcement changes the delay without allocating.
    delayLine.prepare (longest, length, LookaheadDelayLine::crossfadeSamplesFor (sampleRate));
    presence.setLookaheadMs (ms);
    delayLine.requestAsLatency (*this, length);
    transport.reset ();
    sync.setNonRealtime (isNonRealtime ());

    // Passes the settings in directly, so the first block starts with current values even if the
    // dirty flag was never raised.
    ducking.prepare (sampleRate, maximumExpectedSamplesPerBlock, readSoundSettings ());

    meterSampleRate = sampleRate;
    heldVoiceLevel = 0.0f;
    // A block size of 0 matches no real block, so the first falling block recomputes the decay
    // factor for the new sample rate.
    decayBlockSize = 0;
    decayFactor = 1.0f;
}

void QuorrinReceiverAudioProcessor::stampBlock () noexcept
{
    transport.stampBlock ();
    presence.noteBlock ();
}

// Peak hold with instant rise and timed fall. The decay factor is cached per block size, so the
// power is computed again only when the host changes the size. An empty block leaves the held
// level unchanged unless the new level is higher.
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
            // A factor of 10 per second is 20 dB: 480 samples at 48000 Hz give 10^-0.01, about
            // 0.977 per block.
            decayFactor = (float) std::pow (10.0, -(double) numSamples / meterSampleRate);
        }
        heldVoiceLevel *= decayFactor;
        // Exponential decay would never reach zero by itself, so anything below -120 dB is cut to
        // 0.
        if (heldVoiceLevel < 0.000001f)
            heldVoiceLevel = 0.0f;
    }
    sidechainLevel.store (heldVoiceLevel, std::memory_order_relaxed);
}

BusColumnReader::Timeline QuorrinReceiverAudioProcessor::timelineOfHost () const noexcept
{
    // Only a definite playing state counts as rolling; whatever else the transport reports is
    // treated as standing.
    return transport.transport () == PlayHeadFollower::Transport::playing
               ? BusColumnReader::Timeline::rolling
               : BusColumnReader::Timeline::standing;
}

// The order matters: the block is stamped, its position taken and the music delayed before any
// early return, so bypass and a missing bus still give audio with the reported latency.
void QuorrinReceiverAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    stampBlock ();
    noteHostSwitch (false);
    sync.noteBlock ();

    EffectChannels::clearOutputsWithoutInput (*this, buffer);
    const std::int64_t position =
        transport.nextBlock (getPlayHead (), getSampleRate (), buffer.getNumSamples ());
    delayLine.process (buffer, getTotalNumInputChannels ());

    if (isOn (parameters.common.bypass))
    {
        // The reader is still told about the block, with its position and length, although no
        // level is wanted from it.
        columnReader.skipBlock (bus, choiceIndex (parameters.common.receiver), position,
                                buffer.getNumSamples (), timelineOfHost ());
        // Clears the envelope and readouts, so ducking starts from rest when bypass ends instead
        // of resuming an old gain.
        ducking.reset ();
        heldVoiceLevel = 0.0f;
        sidechainLevel.store (0.0f, std::memory_order_relaxed);
        return;
    }

    // Without a bus there is no voice level, so the music leaves delayed but not ducked. A raised
    // dirty flag stays set for a later block.
    if (!bus.isAttached ())
        return;

    // The flag is cleared before the parameters are read. A change arriving during the read raises
    // it again and is picked up by the next block; clearing afterwards could lose it.
    if (coefficientsDirty.exchange (false))
        updateEnvelopeCoefficients ();

    const int n = buffer.getNumSamples ();
    lastReport = MailboxReadReport{};
    // The delay line has already processed this block, so the length passed here is the one the
    // music was delayed by, and the voice window lines up with it.
    float level = columnReader.readColumn (bus, choiceIndex (parameters.common.receiver), position, n,
                                           delayLine.getDelaySamples (), buffer.getNumChannels (),
                                           timelineOfHost (), lastReport);
    // A record from another process may carry anything; only a real peak may drive the envelope.
    if (!std::isfinite (level) || level < 0.0f)
        level = 0.0f;

    // Must follow the finite check: an infinite level would be held for good, since multiplying it
    // by the decay factor leaves it infinite.
    updateVoiceMeter (level, n);
    ducking.process (level, buffer);
}

void QuorrinReceiverAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    stampBlock ();
    noteHostSwitch (true);
    EffectChannels::clearOutputsWithoutInput (*this, buffer);
    // The position is taken here as well, so the transport follows every block and processBlock
    // can carry on when the host switches back.
    const std::int64_t position =
        transport.nextBlock (getPlayHead (), getSampleRate (), buffer.getNumSamples ());
    delayLine.process (buffer, getTotalNumInputChannels ());
    columnReader.skipBlock (bus, choiceIndex (parameters.common.receiver), position, buffer.getNumSamples (),
                            timelineOfHost ());
    ducking.reset ();
}

//==============================================================================
void QuorrinReceiverAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == ids::receiver)
    {
        // The dirty flag stays untouched here because each block reads the receiver choice itself;
        // only the numbering has to hear of it.
        numbering.noteChoice (choiceIndex (parameters.common.receiver));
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
        // Reached by the sound parameters, including the carve's. Several changes between two
        // blocks collapse into one recalculation.
        coefficientsDirty.exchange (true);
    }
}

juce::AudioProcessorParameter* QuorrinReceiverAudioProcessor::getBypassParameter () const
{
    return wrapperType == wrapperType_LV2 ? nullptr : &parameters.common.bypass;
}

void QuorrinReceiverAudioProcessor::noteHostSwitch (bool off) noexcept
{
    if (wrapperType != wrapperType_LV2)
        return;
    // The exchange returns the previous state, so work is posted only when the host moves between
    // the two callbacks, not once per block.
    if (hostSwitchedOff.exchange (off, std::memory_order_relaxed) != off)
        handover.post (kMirrorHostBypass);
}

void QuorrinReceiverAudioProcessor::mirrorHostSwitch ()
{
    // Reads the switch as it stands now, not as it was when posted, so quick toggles settle on the
    // latest state.
    const float value = hostSwitchedOff.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
    juce::AudioProcessorParameter& bypass = parameters.common.bypass;
    if (bypass.getValue () == value)
        return;
    // The gesture brackets the change so that the host sees one complete edit of the parameter.
    bypass.beginChangeGesture ();
    bypass.setValueNotifyingHost (value);
    bypass.endChangeGesture ();
}

// Several posts may arrive as one set of bits. Each handler reads the current parameter or switch,
// so running once for many posts loses nothing.
void QuorrinReceiverAudioProcessor::runHandedOver (std::uint32_t bits)
{
    if ((bits & kMirrorHostBypass) != 0)
        mirrorHostSwitch ();
    if ((bits & kSwitchSync) != 0)
        switchSyncToParameter ();
    if ((bits & kAnnounceLookahead) != 0)
        announceLookaheadLatency ();
}

void QuorrinReceiverAudioProcessor::switchSyncToParameter ()
{
    const bool on = isOn (parameters.common.syncEnabled);
    // Skips the call when the state already matches, so a switch flipped and flipped back does not
    // join or leave again.
    if (on != sync.isEnabled ())
        sync.setEnabled (on);
}

bool QuorrinReceiverAudioProcessor::isHostPlaying () const noexcept
{
    return transport.isHostPlaying ();
}

void QuorrinReceiverAudioProcessor::announceLookaheadLatency ()
{
    announceLookahead (isHostPlaying ());
}

void QuorrinReceiverAudioProcessor::announceLookahead (bool hostPlays)
{
    const int ms = juce::jlimit (0, 1000, currentLookaheadMs ());
    // Published even while the host plays, so the presence entry can show a newer lookahead than
    // the delay in use until a later announcement.
    presence.setLookaheadMs (ms);

    // While the host plays it keeps the latency it has, and the delay keeps its length.
    if (hostPlays)
        return;

    delayLine.requestAsLatency (*this, LookaheadChoices::announcedLatencyFor (ms, getSampleRate ()));
}

bool QuorrinReceiverAudioProcessor::areLookaheadSendsInSync () const
{
    // The first choice returns early, because the verdict below is defined only for lookaheads
    // above 0 ms.
    if (choiceIndex (parameters.common.lookahead) <= 0)
        return true;
    return LookaheadSyncVerdict::sendsInSync (presence, currentLookaheadMs ());
}

void QuorrinReceiverAudioProcessor::timerCallback ()
{
    // The presence entry lies in the bus's shared table, so there is nothing to maintain until the
    // bus is attached.
    if (bus.isAttached ())
        presence.upkeep ();
}

//==============================================================================
void QuorrinReceiverAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    StateBlob::save (apvts, destData);
}

// The order matters: the tree is restored first, and the sync and latency steps then read the
// restored parameters.
void QuorrinReceiverAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    StateBlob::restore (apvts, data, sizeInBytes);

    // Called directly instead of waiting for the handover, so sync already follows the restored
    // switch when this call returns.
    switchSyncToParameter ();
    // A restored session's lookahead holds unless the host says it is rolling: hosts that
    // keep calling blocks while stopped would otherwise load it without its latency.
    announceLookahead (transport.isPlayingWhenRestoring ());
    HostParameterEcho::settleRestoredValues (*this);
}

juce::AudioProcessorEditor* QuorrinReceiverAudioProcessor::createEditor ()
{
    return edition.createEditor (*this);
}
