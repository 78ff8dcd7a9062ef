#pragma once

#include "ParamSyncRecord.h"
#include "QWSharedMemory.h"
#include "TimerHelper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** Keeps the sound settings of the Receivers of one edition in step across instances and
    processes.

    All Receivers of an edition meet in one shared ParamSyncRecord: a sequence lock that
    several publishers enter by a compare-and-swap of seq from even to odd. A Receiver
    publishes its real parameter values when one of the synced parameters changes, and every
    500 ms applies a record published by another Receiver, but only when both have processed
    audio within 2000 ms of each other, so an idle project elsewhere does not disturb a
    playing one.

    The record layout, object name and synced parameter IDs come from an Edition, so the
    nine-value Receiver II record and the five-value first-edition record share this class.

    The record is written by other processes and may hold anything: odd or foreign seq values
    are skipped, a NaN value is never applied, and every wait on another publisher is bounded.

    A writer that dies between its entry and its last store (a host killed mid-publish) leaves
    seq odd for good, and every other publisher would give up on it. The tick therefore
    remembers an odd seq and the monotonic time it first saw it; once the same odd value has
    stood for kAbandonedWriteMs, far longer than any publish takes, the next publish enters by
    a compare-and-swap from exactly that value to the next odd one, writes every field anew
    and completes as usual. Readers never take the half-written record: it stays odd until
    the new writer has stored all of it. A publish that could not enter is tried again by the
    tick, so a change made while the record was held still reaches the others.

    Two live writers only meet in one record when one of them is stopped for kAbandonedWriteMs
    between its entry and its last store. The late one then finds seq moved on, leaves it
    there and writes its values whole again at its next tick. An older build's writer stores
    its last seq regardless, so what the two left mixed may then be read.

    The editor's joined look comes from the record's last word, the beacon, which Receivers
    in this process and in others share alike. On its tick a Receiver with sync on that
    renders in real time and has processed blocks within kMaxActivityGapMs first reads the
    beacon, then stamps it: a 16-bit tag from its instance id (never 0; the word 0 was never
    stamped) above its lastActiveMs in kBeaconUnitMs units of the wall clock, taken modulo
    2^16 (about 109 minutes). A stamp under another tag gives another Receiver's activity
    time, and the look is joined while the latest one seen lies within kMaxActivityGapMs and
    one unit of this Receiver's own: the rule settings are exchanged by. That time is kept
    from tick to tick, so two Receivers whose ticks do not alternate (one finds its own stamp
    again) stay joined. A Receiver that goes away, switches sync off, renders offline or
    stops playing stops stamping; it stops counting once its last stamp lies that far behind.
    Two Receivers whose tags collide (1 in 65536) take each other's stamps for their own and
    are not shown as joined, though they still exchange settings. A Receiver of an older
    build never stamps, so it is never shown as joined. A stamp left a whole number of wraps
    before, with no Receiver stamping since, reads as current: the look may then show joined
    for about two seconds as sync starts.
*/
class ParametersSyncManager : private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int kMaxValues = 9;
    static constexpr int kMaxNeverPublishIds = 4;
    static constexpr int kTickMs = 500;
    static constexpr std::int64_t kMaxActivityGapMs = 2000;
    static constexpr float kApplyTolerance = 0.001f;

    /** The unit of the beacon's 16-bit activity time. */
    static constexpr std::int64_t kBeaconUnitMs = 100;

    /** How many times a publisher looks at an odd seq (another publisher writing) before it
        gives its publish up. A publish is a few dozen stores; this bound, with a pause
        instruction per look, lasts from about a microsecond to a few dozen, and never
        makes a system call, since the host may automate on its audio thread. */
    static constexpr int kPublishSpinLimit = 1024;

    /** How long one odd seq must stand before its writer counts as dead and the next
        publish takes the record over. */
    static constexpr std::int64_t kAbandonedWriteMs = 1000;

    /** The fields of a mapped record, whatever its number of values. */
    struct RecordFields
    {
        std::atomic<std::int32_t>* seq = nullptr;
        std::atomic<std::uint32_t>* publisherId = nullptr;
        std::atomic<std::int64_t>* publishTimeMs = nullptr;
        std::atomic<std::int64_t>* publisherActiveMs = nullptr;
        std::atomic<float>* values = nullptr;
        std::atomic<std::uint32_t>* beacon = nullptr;
    };

    /** What one Receiver edition syncs, and where. */
    struct Edition
    {
        const char* objectName;
        int recordSize;
        int numValues;
        std::array<const char*, kMaxValues> syncedIds;                // in record order
        int numRequiredForPublish;                                    // leading syncedIds a publisher needs;
                                                                      // the rest travel as 0 when missing
        std::array<const char*, kMaxNeverPublishIds> neverPublishIds; // unused slots null
        RecordFields (*fieldsOf) (void* base);

        template <int NumValues>
        static RecordFields fieldsOfRecord (void* base)
        {
            auto* r = static_cast<ParamSyncRecord<NumValues>*> (base);
            return {&r->seq,   &r->publisherId, &r->publishTimeMs, &r->publisherActiveMs,
                    r->values, &r->beacon};
        }
    };

    /** "tvelmar3_ParamSyncII_v2": nine values, 64 bytes. */
    static const Edition& receiverII ();

    /** "tvelmar3_ParamSync_v4": five values, 48 bytes. */
    static const Edition& receiverI ();

    /** [message thread] Opens the edition's record; sync starts disabled. */
    ParametersSyncManager (juce::AudioProcessorValueTreeState& tree, const Edition& edition);
    ~ParametersSyncManager () override;

    ParametersSyncManager (const ParametersSyncManager&) = delete;
    ParametersSyncManager& operator= (const ParametersSyncManager&) = delete;

    /** [message thread or the thread that changes "sync_enabled"] Enabling forgets earlier
        activity, its own and the beacon's, and marks the current record as seen, then starts
        the listeners and the tick; disabling stops them. */
    void setEnabled (bool on);

    /** [audio thread] Once per processed block, before anything else: one relaxed increment. */
    void noteBlock () noexcept { blockCounter.fetch_add (1, std::memory_order_relaxed); }

    /** [prepareToPlay thread] The processor's offline-rendering flag: offline instances
        neither publish nor apply. */
    void setNonRealtime (bool isNonRealtime) noexcept
    {
        nonRealtime.store (isNonRealtime, std::memory_order_relaxed);
    }

    /** [any thread] As of the last tick, the beacon showed another Receiver of this edition
        with sync on whose activity lies within kMaxActivityGapMs of this one's (the editor's
        joined look). */
    bool isJoined () const noexcept { return joined.load (std::memory_order_relaxed); }

    /** [any thread] */
    bool isEnabled () const noexcept { return syncEnabled.load (std::memory_order_relaxed); }

    /** [any thread] The record object is open and large enough. */
    bool hasRecord () const noexcept { return record.seq != nullptr; }

    /** [thread that changed the parameter] Writes the local values into the record, unless
        this instance has not processed audio since sync was enabled or renders offline.
        When another writer holds the record, the publish is left to the next tick. */
    void publishLocalValues (const juce::String& changedId);

    /** [message thread] The 500 ms tick: reads and stamps the beacon for the joined look,
        watches for a writer that died mid-record, retries a publish that could not enter,
        and applies a record that another active instance published since the last one seen. */
    void applyTick ();

    /** [message thread] A fresh non-zero 32-bit id from the monotonic clock and a
        process-wide count. */
    static std::uint32_t makeInstanceId () noexcept;

    /** The beacon tag of an instance id: its two halves folded, never 0. */
    static std::uint16_t beaconTagOf (std::uint32_t id) noexcept;

    std::uint32_t getInstanceId () const noexcept { return instanceId; }
    std::int64_t getLastActiveMs () const noexcept { return lastActiveMs.load (std::memory_order_relaxed); }
    std::int32_t getLastSeq () const noexcept { return lastSeq.load (std::memory_order_relaxed); }
    bool isPublishPending () const noexcept { return publishPending.load (std::memory_order_relaxed); }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    void addAllParameterListeners ();
    void removeAllParameterListeners ();
    void checkActivity () noexcept;
    bool isNeverPublished (const juce::String& parameterID) const noexcept;
    bool enterWrite (std::int32_t& entrySeq) noexcept;
    void watchForAbandonedWrite (std::int32_t seq) noexcept;
    void readAndStampBeacon () noexcept;
    void setParameter (juce::RangedAudioParameter* parameter, float realValue);

    juce::AudioProcessorValueTreeState& apvts;
    const Edition& edition;
    QWSharedMemory shm;
    std::uint32_t instanceId = 0;
    std::uint16_t beaconTag = 0;
    RecordFields record;
    std::unique_ptr<TimerHelper> timer;
    std::atomic<std::int32_t> blockCounter{0};
    std::atomic<std::int32_t> lastSeenCounter{0};
    std::atomic<std::int64_t> lastActiveMs{0};
    std::atomic<bool> joined{false};
    // [tick] the activity time of the other Receiver last seen in the beacon; 0: none.
    std::atomic<std::int64_t> otherActiveMs{0};
    std::atomic<bool> syncEnabled{false};
    std::atomic<bool> applying{false};
    std::atomic<std::int32_t> lastSeq{0};
    std::atomic<bool> nonRealtime{false};
    std::array<juce::RangedAudioParameter*, kMaxValues> syncedParams{};

    // [tick] the odd seq last seen and the monotonic ms when it was first seen; 0: none.
    std::atomic<std::int32_t> oddSeq{0};
    std::atomic<std::int64_t> oddSinceMs{0};
    // [tick writes, publishers read] an odd seq that stood for kAbandonedWriteMs; 0: none.
    std::atomic<std::int32_t> abandonedSeq{0};
    // A publish gave up on a held record, or was overtaken; the tick writes the values again.
    std::atomic<bool> publishPending{false};
};
