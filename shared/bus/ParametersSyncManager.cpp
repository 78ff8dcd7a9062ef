#include "ParametersSyncManager.h"

#include "MonotonicClock.h"
#include "WallClock.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// seq counts up through the whole 32-bit range; unsigned arithmetic makes the wrap of a
// foreign value near the top defined.
std::int32_t seqPlus (std::int32_t s, std::uint32_t n) noexcept
{
    return (std::int32_t) ((std::uint32_t) s + n);
}

bool isOdd (std::int32_t s) noexcept
{
    return ((std::uint32_t) s & 1u) != 0;
}

void cpuRelax () noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause ();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// The gap between two activity times, which may come from another process and be anything:
// the distance is taken in unsigned arithmetic so it never overflows.
std::uint64_t distance (std::int64_t a, std::int64_t b) noexcept
{
    return a > b ? (std::uint64_t) a - (std::uint64_t) b : (std::uint64_t) b - (std::uint64_t) a;
}

std::atomic<std::uint32_t> instanceCount{0};

// The beacon's 16-bit time: the wall clock in kBeaconUnitMs units, modulo 2^16.
std::uint32_t beaconUnits (std::int64_t ms) noexcept
{
    return (std::uint32_t) ((std::uint64_t) ms / (std::uint64_t) ParametersSyncManager::kBeaconUnitMs) &
           0xffffu;
}
} // namespace

const ParametersSyncManager::Edition& ParametersSyncManager::receiverII ()
{
    static const Edition edition{"tvelmar3_ParamSyncII_v2",
                                 (int) sizeof (ParamSyncRecordII),
                                 ParamSyncRecordII::kNumValues,
                                 {"attack", "release", "amount", "threshold", "eq_carve", "carve_freq",
                                  "carve_depth", "carve_width", "lookahead"},
                                 ParamSyncRecordII::kNumValues - 1,
                                 {"receiver", "sync_enabled", "bypass", "meter_source"},
                                 &Edition::fieldsOfRecord<ParamSyncRecordII::kNumValues>};
    return edition;
}

const ParametersSyncManager::Edition& ParametersSyncManager::receiverI ()
{
    static const Edition edition{"tvelmar3_ParamSync_v4",
                                 (int) sizeof (ParamSyncRecordI),
                                 ParamSyncRecordI::kNumValues,
                                 {"attack", "release", "amount", "threshold", "lookahead"},
                                 ParamSyncRecordI::kNumValues - 1,
                                 {"receiver", "sync_enabled", "bypass"},
                                 &Edition::fieldsOfRecord<ParamSyncRecordI::kNumValues>};
    return edition;
}

std::uint32_t ParametersSyncManager::makeInstanceId () noexcept
{
    const auto k = instanceCount.fetch_add (1, relaxed);
    const auto id = (std::uint32_t) (MonotonicClock::now () * 0x85EBCA77ull) ^ ((k + 1u) * 0x9E3779B1u);
    return id == 0 ? 1 : id;
}

std::uint16_t ParametersSyncManager::beaconTagOf (std::uint32_t id) noexcept
{
    const auto tag = (std::uint16_t) ((id ^ (id >> 16)) & 0xffffu);
    return tag == 0 ? 1 : tag;
}

ParametersSyncManager::ParametersSyncManager (juce::AudioProcessorValueTreeState& tree,
                                              const Edition& editionToSync)
    : apvts (tree)
    , edition (editionToSync)
    , shm (editionToSync.objectName, editionToSync.recordSize)
    , instanceId (makeInstanceId ())
    , beaconTag (beaconTagOf (instanceId))
{
    jassert (edition.numValues <= kMaxValues && edition.numRequiredForPublish <= edition.numValues);

    if (shm.base == nullptr || shm.size < edition.recordSize)
        return;

    record = edition.fieldsOf (shm.base);

    for (int i = 0; i < edition.numValues; ++i)
        syncedParams[(size_t) i] = apvts.getParameter (edition.syncedIds[(size_t) i]);

    lastSeq.store (record.seq->load (std::memory_order_acquire), relaxed);

    timer = std::make_unique<TimerHelper> ();
    timer->setCallback ([this] { applyTick (); });
}

ParametersSyncManager::~ParametersSyncManager ()
{
    if (timer != nullptr)
    {
        timer->clearCallback ();
        timer->stopTimer ();
    }

    if (syncEnabled.load ())
        removeAllParameterListeners ();

    syncEnabled.store (false);
    timer.reset ();
}

void ParametersSyncManager::setEnabled (bool on)
{
    if (syncEnabled.exchange (on) == on)
        return;

    if (on)
    {
        lastActiveMs.store (0, relaxed);
        lastSeenCounter.store (blockCounter.load (relaxed), relaxed);
        joined.store (false, relaxed);
        otherActiveMs.store (0, relaxed);

        publishPending.store (false, relaxed);

        if (hasRecord ())
            lastSeq.store (record.seq->load (std::memory_order_acquire), relaxed);

        addAllParameterListeners ();

        if (timer != nullptr)
            timer->startTimer (kTickMs);
    }
    else
    {
        removeAllParameterListeners ();

        if (timer != nullptr)
            timer->stopTimer ();
    }
}

void ParametersSyncManager::addAllParameterListeners ()
{
    for (int i = 0; i < edition.numValues; ++i)
        apvts.addParameterListener (edition.syncedIds[(size_t) i], this);
}

void ParametersSyncManager::removeAllParameterListeners ()
{
    for (int i = 0; i < edition.numValues; ++i)
        apvts.removeParameterListener (edition.syncedIds[(size_t) i], this);
}

bool ParametersSyncManager::isNeverPublished (const juce::String& parameterID) const noexcept
{
    for (const auto* id : edition.neverPublishIds)
        if (id != nullptr && parameterID == id)
            return true;

    return false;
}

void ParametersSyncManager::parameterChanged (const juce::String& parameterID, float)
{
    if (syncEnabled.load () && !applying.load () && hasRecord () && !isNeverPublished (parameterID))
        publishLocalValues (parameterID);
}

void ParametersSyncManager::checkActivity () noexcept
{
    const auto count = blockCounter.load (relaxed);

    if (count != lastSeenCounter.load (relaxed))
    {
        lastSeenCounter.store (count, relaxed);
        lastActiveMs.store (WallClock::nowMs (), relaxed);
    }
}

bool ParametersSyncManager::enterWrite (std::int32_t& entrySeq) noexcept
{
    auto& seq = *record.seq;

    for (int look = 0; look < kPublishSpinLimit; ++look)
    {
        auto current = seq.load (relaxed);

        if (isOdd (current))
        {
            // The very odd value the tick saw stand for kAbandonedWriteMs: its writer is gone.
            // Moving on to the next odd value keeps readers off the record until this write
            // is complete, and a second publisher that judged the same makes no second entry.
            if (current == abandonedSeq.load (relaxed) &&
                seq.compare_exchange_strong (current, seqPlus (current, 2), std::memory_order_acquire,
                                             relaxed))
            {
                entrySeq = seqPlus (current, 1);
                return true;
            }

            cpuRelax ();
            continue;
        }

        // Acquire on entry: this write comes after the previous publisher's completed one.
        if (seq.compare_exchange_weak (current, seqPlus (current, 1), std::memory_order_acquire, relaxed))
        {
            entrySeq = current;
            return true;
        }
    }

    return false;
}

void ParametersSyncManager::watchForAbandonedWrite (std::int32_t s) noexcept
{
    if (!isOdd (s))
    {
        oddSeq.store (0, relaxed);
        abandonedSeq.store (0, relaxed);
        return;
    }

    const auto now = MonotonicClock::nowMs ();

    if (s != oddSeq.load (relaxed))
    {
        oddSeq.store (s, relaxed);
        oddSinceMs.store (now, relaxed);
        abandonedSeq.store (0, relaxed);
        return;
    }

    // seq only moves forward, so seeing one odd value again means it stood all along.
    if (now - oddSinceMs.load (relaxed) >= kAbandonedWriteMs)
        abandonedSeq.store (s, relaxed);
}

void ParametersSyncManager::publishLocalValues (const juce::String&)
{
    if (!hasRecord ())
        return;

    for (int i = 0; i < edition.numRequiredForPublish; ++i)
        if (syncedParams[(size_t) i] == nullptr)
            return;

    if (nonRealtime.load (relaxed))
        return;

    checkActivity ();
    const auto activeMs = lastActiveMs.load (relaxed);

    if (activeMs == 0)
        return;

    std::array<float, kMaxValues> values{};

    for (int i = 0; i < edition.numValues; ++i)
        if (auto* p = syncedParams[(size_t) i])
            values[(size_t) i] = p->convertFrom0to1 (p->getValue ());

    std::int32_t s = 0;

    if (!enterWrite (s))
    {
        publishPending.store (true, relaxed);
        return;
    }

    publishPending.store (false, relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    record.publisherId->store (instanceId, relaxed);

    for (int i = 0; i < edition.numValues; ++i)
        record.values[i].store (values[(size_t) i], relaxed);

    record.publishTimeMs->store (WallClock::nowMs (), relaxed);
    record.publisherActiveMs->store (activeMs, relaxed);

    // Completed only from this write's own odd value: a writer taken for dead that was merely
    // stopped never moves seq back under the one that took over.
    auto held = seqPlus (s, 1);
    const auto completed = seqPlus (s, 2);

    if (record.seq->compare_exchange_strong (held, completed, std::memory_order_release, relaxed))
        lastSeq.store (completed, relaxed);
    else
        publishPending.store (true, relaxed); // some of these stores may have mixed into its record
}

void ParametersSyncManager::readAndStampBeacon () noexcept
{
    const auto activeMs = lastActiveMs.load (relaxed);

    // Offline or idle: neither joined nor stamping, so no other counts this one either.
    if (nonRealtime.load (relaxed) || activeMs == 0 ||
        distance (WallClock::nowMs (), activeMs) > (std::uint64_t) kMaxActivityGapMs)
    {
        joined.store (false, relaxed);
        return;
    }

    const auto seen = record.beacon->load (relaxed);
    const auto seenTag = (std::uint16_t) (seen >> 16);
    const auto ownUnits = beaconUnits (activeMs);

    if (seenTag != 0 && seenTag != beaconTag)
    {
        // The other's activity time nearest this one's: how far it lies behind, as a signed
        // 16-bit difference of the units.
        const auto behind = (ownUnits - (seen & 0xffffu)) & 0xffffu;
        const auto behindUnits = behind < 0x8000u ? (std::int64_t) behind : (std::int64_t) behind - 0x10000;
        otherActiveMs.store (activeMs - behindUnits * kBeaconUnitMs, relaxed);
    }

    const auto otherMs = otherActiveMs.load (relaxed);
    joined.store (otherMs != 0 &&
                      distance (activeMs, otherMs) <= (std::uint64_t) (kMaxActivityGapMs + kBeaconUnitMs),
                  relaxed);

    record.beacon->store (((std::uint32_t) beaconTag << 16) | ownUnits, relaxed);
}

void ParametersSyncManager::applyTick ()
{
    checkActivity ();

    if (!syncEnabled.load () || !hasRecord ())
        return;

    readAndStampBeacon ();

    if (nonRealtime.load (relaxed))
        return;

    watchForAbandonedWrite (record.seq->load (std::memory_order_acquire));

    if (publishPending.load (relaxed))
        publishLocalValues ({});

    const auto s = record.seq->load (std::memory_order_acquire);

    if (s == lastSeq.load (relaxed) || isOdd (s))
        return;

    const auto publisherId = record.publisherId->load (relaxed);
    const auto publisherActiveMs = record.publisherActiveMs->load (relaxed);
    std::array<float, kMaxValues> values{};

    for (int i = 0; i < edition.numValues; ++i)
        values[(size_t) i] = record.values[i].load (relaxed);

    std::atomic_thread_fence (std::memory_order_acquire);

    if (record.seq->load (relaxed) != s)
        return;

    lastSeq.store (s, relaxed);

    const auto ownActiveMs = lastActiveMs.load (relaxed);

    if (s == 0 || publisherId == instanceId || ownActiveMs == 0 || publisherActiveMs == 0 ||
        distance (ownActiveMs, publisherActiveMs) > (std::uint64_t) kMaxActivityGapMs)
        return;

    const auto wasApplying = applying.exchange (true);

    for (int i = 0; i < edition.numValues; ++i)
        setParameter (syncedParams[(size_t) i], values[(size_t) i]);

    applying.store (wasApplying);
}

void ParametersSyncManager::setParameter (juce::RangedAudioParameter* parameter, float realValue)
{
    // A NaN would clamp to an arbitrary end of the range; it can only come from a broken or
    // foreign publisher, so the value is left out.
    if (parameter == nullptr || std::isnan (realValue))
        return;

    const auto& range = parameter->getNormalisableRange ();
    const auto inRange = juce::jlimit (range.start, range.end, realValue);
    const auto norm = juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (inRange));

    if (!std::isfinite (norm) || std::abs (norm - parameter->getValue ()) <= kApplyTolerance)
        return;

    parameter->beginChangeGesture ();
    parameter->setValueNotifyingHost (norm);
    parameter->endChangeGesture ();
}
