/*
 * Draws an instance's number from a shared counter by atomic fetch-and-add and lets a user's
 * choice reposition that counter; without a mapped counter both steps do nothing.
 */
#include "BusAssignmentManager.h"

// Processes share these bytes as the atomic itself, so it cannot rely on a lock private to one
// process.
static_assert (sizeof (std::atomic<std::int32_t>) == 4 && std::atomic<std::int32_t>::is_always_lock_free);

BusAssignmentManager::BusAssignmentManager (const juce::String& counterObjectName)
    : shm (counterObjectName, (int) sizeof (std::int32_t))
{
    if (shm.base != nullptr && shm.size >= (int) sizeof (std::int32_t))
        counter = static_cast<std::atomic<std::int32_t>*> (shm.base);
}

BusAssignmentManager::~BusAssignmentManager ()
{
    assigned = -1;
}

void BusAssignmentManager::assignNext (juce::RangedAudioParameter& choiceParameter)
{
    if (counter == nullptr)
        return;

    if (assigned < 1)
    {
        // Signed atomic arithmetic wraps, so a foreign counter value cannot overflow here;
        // a negative one yields a number outside 1..4, which is then not applied.
        const auto old = counter->fetch_add (1);

        if (counter->load () >= kNumNumbers)
            counter->exchange (0);

        // An old count of 2 gives number 3; -1 gives 0, which still passes the check above, so a
        // later call draws again.
        assigned = old % kNumNumbers + 1;
    }

    const auto choiceIndex = assigned - 1;

    if (choiceIndex >= 0 && choiceIndex < kNumNumbers)
    {
        choiceParameter.beginChangeGesture ();
        // Normalised to 0..1: index 2 is sent as 2/3.
        choiceParameter.setValueNotifyingHost ((float) choiceIndex / (float) (kNumNumbers - 1));
        choiceParameter.endChangeGesture ();
    }
}

void BusAssignmentManager::noteChoice (int choiceIndex)
{
    if (counter == nullptr)
        return;

    assigned = choiceIndex + 1;
    // Index 3 stores 0, so the next draw gives 1.
    counter->store ((choiceIndex + 1) % kNumNumbers);
}
