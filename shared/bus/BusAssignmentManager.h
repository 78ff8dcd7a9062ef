#pragma once

#include "QWSharedMemory.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

/** Numbers new instances 1 to 4 in the order they are created on the machine.

    One shared 4-byte counter per role (kReceiverCounterObjectName for Receivers,
    kSendCounterObjectName for Sends) holds the number from which the next new instance
    derives its own. A user's choice moves the counter on, so the next new instance follows
    it. Without the counter object an instance keeps whatever number its parameter holds.

    [message thread] construction, assignNext, destruction; [any thread] noteChoice.
*/
class BusAssignmentManager
{
public:
    static constexpr int kNumNumbers = 4;
    static constexpr const char* kReceiverCounterObjectName = "tvelmar3_RecAssignment";
    static constexpr const char* kSendCounterObjectName = "tvelmar3_BusAssignment";

    explicit BusAssignmentManager (const juce::String& counterObjectName);
    ~BusAssignmentManager ();

    BusAssignmentManager (const BusAssignmentManager&) = delete;
    BusAssignmentManager& operator= (const BusAssignmentManager&) = delete;

    /** Takes the next number (once per instance) and sets the role's four-choice parameter
        to it, inside a change gesture, with the host notified. */
    void assignNext (juce::RangedAudioParameter& choiceParameter);

    /** The role's choice changed to index (0..3): the next new instance continues after it. */
    void noteChoice (int choiceIndex);

    QWSharedMemory shm;
    std::atomic<std::int32_t>* counter = nullptr; // null when the object is absent or short
    int assigned = -1;                            // this instance's number 1..4, -1 when none
};
