#pragma once

#include "ParamSyncAbandonedWrite.h"
#include "ParamSyncActivity.h"
#include "ParamSyncBeacon.h"
#include "ParamSyncEdition.h"
#include "ParamSyncListeners.h"
#include "ParamSyncRecordAccess.h"
#include "TimerHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Keeps the sound settings of the Receivers of one edition in step across instances and
    processes.

    All Receivers of an edition meet in one shared ParamSyncRecord (ParamSyncRecordAccess). A
    Receiver publishes its real parameter values when one of the synced parameters changes
    (ParamSyncListeners), and every kTickMs applies a record published by another Receiver,
    but only when both have processed audio within 2000 ms of each other
    (ParamSyncActivity), so an idle project elsewhere does not disturb a playing one. A NaN
    value is never applied (ParamSyncValueCodec).

    The object name, record layout and synced parameter IDs come from the edition
    (ParamSyncEdition), so the nine-value Receiver II record and the five-value first-edition
    record share this class.

    A publish that could not enter, because another writer held the record or took it over
    meanwhile, is tried again by the tick, so a change made while the record was held still
    reaches the others. The tick also watches for a writer that died mid-record
    (ParamSyncAbandonedWrite) and reads and stamps the beacon for the editor's joined look
    (ParamSyncBeacon).
*/
class ParametersSyncManager
{
public:
    static constexpr int kTickMs = 500;

    /** [message thread] Opens the edition's record; sync starts disabled. */
    ParametersSyncManager (juce::AudioProcessorValueTreeState& tree, const ParamSyncEdition& edition);
    ~ParametersSyncManager ();

    ParametersSyncManager (const ParametersSyncManager&) = delete;
    ParametersSyncManager& operator= (const ParametersSyncManager&) = delete;

    /** [message thread or the thread that changes "sync_enabled"] Enabling forgets earlier
        activity, its own and the beacon's, and marks the current record as seen, then starts
        the listeners and the tick; disabling stops them. */
    void setEnabled (bool on);

    /** [audio thread] Once per processed block, before anything else: one relaxed increment. */
    void noteBlock () noexcept { activity.noteBlock (); }

    /** [prepareToPlay thread] The processor's offline-rendering flag: offline instances
        neither publish nor apply. */
    void setNonRealtime (bool isNonRealtime) noexcept
    {
        nonRealtime.store (isNonRealtime, std::memory_order_relaxed);
    }

    /** [any thread] As of the last tick, the beacon showed another Receiver of this edition
        with sync on whose activity lies within kMaxActivityGapMs of this one's (the editor's
        joined look). */
    bool isJoined () const noexcept { return beacon.isJoined (); }

    /** [any thread] */
    bool isEnabled () const noexcept { return syncEnabled.load (std::memory_order_relaxed); }

    /** [any thread] The record object is open and large enough. */
    bool hasRecord () const noexcept { return record.isOpen (); }

    /** [thread that changed the parameter] Writes the local values into the record, unless
        this instance has not processed audio since sync was enabled or renders offline.
        When another writer holds the record, the publish is left to the next tick. */
    void publishLocalValues (const juce::String& changedId);

    /** [message thread] The tick: reads and stamps the beacon for the joined look, watches
        for a writer that died mid-record, retries a publish that could not enter, and
        applies a record that another active instance published since the last one seen. */
    void applyTick ();

    /** [message thread] A fresh non-zero 32-bit id from the monotonic clock and a
        process-wide count. */
    static std::uint32_t makeInstanceId () noexcept;

    std::uint32_t getInstanceId () const noexcept { return instanceId; }
    std::int64_t getLastActiveMs () const noexcept { return activity.lastActiveMs (); }
    std::int32_t getLastSeq () const noexcept { return lastSeq.load (std::memory_order_relaxed); }
    bool isPublishPending () const noexcept { return publishPending.load (std::memory_order_relaxed); }

private:
    static constexpr auto relaxed = std::memory_order_relaxed;

    void onParameterChanged (const juce::String& parameterID);
    void readAndStampBeacon () noexcept;
    void setParameter (juce::RangedAudioParameter* parameter, float realValue);

    juce::AudioProcessorValueTreeState& apvts;
    const ParamSyncEdition& edition;
    ParamSyncRecordAccess record;
    std::uint32_t instanceId = 0;
    ParamSyncBeacon beacon;
    ParamSyncActivity activity;
    ParamSyncAbandonedWrite abandonedWrite;
    ParamSyncListeners listeners;
    std::unique_ptr<TimerHelper> timer;
    std::atomic<bool> syncEnabled{false};
    std::atomic<bool> applying{false};
    std::atomic<std::int32_t> lastSeq{0};
    std::atomic<bool> nonRealtime{false};
    std::array<juce::RangedAudioParameter*, ParamSyncEdition::kMaxValues> syncedParams{};

    // A publish gave up on a held record, or was overtaken; the tick writes the values again.
    std::atomic<bool> publishPending{false};
};
