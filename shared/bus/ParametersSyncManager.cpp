/*
 * Carries parameter changes to and from the shared record. Outward, a listener callback runs
 * publishLocalValues in the thread that changed the parameter; inward, applyTick compares seq with
 * lastSeq and applies a newer record. Both paths advance lastSeq, so an instance does not take its
 * own publication for news. The applying flag stops values set by the tick from being published
 * again, and publishPending hands a failed publish to the next tick.
 */
#include "ParametersSyncManager.h"

#include "MonotonicClock.h"
#include "ParamSyncSeq.h"
#include "ParamSyncValueCodec.h"
#include "WallClock.h"

namespace
{
std::atomic<std::uint32_t> instanceCount{0};
} // namespace

std::uint32_t ParametersSyncManager::makeInstanceId () noexcept
{
    const auto k = instanceCount.fetch_add (1, relaxed);
    // Instances made at the same clock reading still differ here, since an odd multiplier gives
    // different counts different 32-bit products.
    const auto id = (std::uint32_t) (MonotonicClock::now () * 0x85EBCA77ull) ^ ((k + 1u) * 0x9E3779B1u);
    return id == 0 ? 1 : id;
}

ParametersSyncManager::ParametersSyncManager (juce::AudioProcessorValueTreeState& tree,
                                              const ParamSyncEdition& editionToSync)
    : apvts (tree)
    , edition (editionToSync)
    , record (editionToSync)
    , instanceId (makeInstanceId ())
    , beacon (instanceId)
    , listeners (tree, editionToSync, [this] (const juce::String& id) { onParameterChanged (id); })
{
    jassert (edition.numValues <= ParamSyncEdition::kMaxValues &&
             edition.numRequiredForPublish <= edition.numValues);

    // Without a record no timer is made, which is why the other methods test timer for null.
    if (!record.isOpen ())
        return;

    // An ID the tree does not know leaves a null entry, which publishing and applying both check
    // for.
    for (int i = 0; i < edition.numValues; ++i)
        syncedParams[(size_t) i] = apvts.getParameter (edition.syncedIds[(size_t) i]);

    lastSeq.store (record.seq (), relaxed);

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

    // The tree holds a pointer to the listener, so it must be unregistered before the members are
    // destroyed.
    if (syncEnabled.load ())
        listeners.remove ();

    syncEnabled.store (false);
    timer.reset ();
}

void ParametersSyncManager::setEnabled (bool on)
{
    // Only a call that changes the state goes on, so listeners are added once per enabling.
    if (syncEnabled.exchange (on) == on)
        return;

    if (on)
    {
        activity.forget ();
        beacon.forget ();

        // A retry left from an earlier enabled period is dropped.
        publishPending.store (false, relaxed);

        if (hasRecord ())
            lastSeq.store (record.seq (), relaxed);

        listeners.add ();

        if (timer != nullptr)
            timer->startTimer (kTickMs);
    }
    else
    {
        listeners.remove ();

        if (timer != nullptr)
            timer->stopTimer ();
    }
}

void ParametersSyncManager::onParameterChanged (const juce::String& parameterID)
{
    // Applying a record triggers these same listeners; without the applying test, a partly applied
    // set would be published back.
    if (syncEnabled.load () && !applying.load () && hasRecord ())
        publishLocalValues (parameterID);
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

    activity.check ();
    const auto activeMs = activity.lastActiveMs ();

    if (activeMs == 0)
        return;

    ParamSyncRecordAccess::Values values{};

    // A missing optional parameter keeps the 0 from the initialisation above.
    for (int i = 0; i < edition.numValues; ++i)
        if (auto* p = syncedParams[(size_t) i])
            values[(size_t) i] = ParamSyncValueCodec::encode (*p);

    std::int32_t s = 0;

    if (!record.enter (abandonedWrite, s))
    {
        publishPending.store (true, relaxed);
        return;
    }

    // Cleared before the write, not after: a change in another thread that fails to enter
    // meanwhile sets the flag again, and that must survive.
    publishPending.store (false, relaxed);

    if (record.write (s, instanceId, values, activeMs))
        lastSeq.store (ParamSyncSeq::plus (s, 2), relaxed);
    else
        publishPending.store (true, relaxed);
}

void ParametersSyncManager::readAndStampBeacon () noexcept
{
    auto& word = record.beacon ();

    if (const auto stamp = beacon.look (word.load (relaxed), activity.lastActiveMs (), WallClock::nowMs (),
                                        nonRealtime.load (relaxed)))
        word.store (stamp, relaxed);
}

void ParametersSyncManager::applyTick ()
{
    activity.check ();

    if (!syncEnabled.load () || !hasRecord ())
        return;

    // Comes before the offline return, so that look can also clear the joined state of an offline
    // instance.
    readAndStampBeacon ();

    if (nonRealtime.load (relaxed))
        return;

    // Observed before the retry, so a write judged dead in this tick can be taken over at once.
    abandonedWrite.observe (record.seq (), MonotonicClock::nowMs ());

    if (publishPending.load (relaxed))
        publishLocalValues ({});

    // Loaded afresh, since the retry may have moved seq. An odd value leaves lastSeq alone, so a
    // later tick looks again.
    const auto s = record.seq ();

    if (s == lastSeq.load (relaxed) || ParamSyncSeq::isOdd (s))
        return;

    ParamSyncRecordAccess::Snapshot copy;

    if (!record.read (s, copy))
        return;

    // Marked as seen even if rejected below: a record refused for lack of common activity is not
    // applied later, when playback starts.
    lastSeq.store (s, relaxed);

    if (s == 0 || copy.publisherId == instanceId ||
        !ParamSyncActivity::mayExchange (activity.lastActiveMs (), copy.publisherActiveMs))
        return;

    // The earlier state is restored afterwards, so a nested call does not clear the flag too soon.
    const auto wasApplying = applying.exchange (true);

    for (int i = 0; i < edition.numValues; ++i)
        setParameter (syncedParams[(size_t) i], copy.values[(size_t) i]);

    applying.store (wasApplying);
}

void ParametersSyncManager::setParameter (juce::RangedAudioParameter* parameter, float realValue)
{
    if (parameter == nullptr)
        return;

    if (const auto norm = ParamSyncValueCodec::decode (*parameter, realValue))
    {
        // The gesture pair lets the host treat the change like a complete edit by the user.
        parameter->beginChangeGesture ();
        parameter->setValueNotifyingHost (*norm);
        parameter->endChangeGesture ();
    }
}
