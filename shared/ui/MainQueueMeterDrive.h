#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The editors' display tick: calls one callback about 60 times a second on the message
    thread, where it may touch components freely.

    start replaces a running tick and its callback; stop drops the callback. Both run on the
    message thread, as the tick does, so no tick runs after stop returns. The editor owns the
    drive by value and stops it first in its destructor.
    [message thread] only.
*/
class MainQueueMeterDrive
{
public:
    MainQueueMeterDrive ();
    ~MainQueueMeterDrive ();

    /** Starts ticking at `ticksPerSecond` (every editor asks for 60); a running tick is
        stopped first and its callback replaced. */
    void start (double ticksPerSecond, std::function<void ()> callback);

    /** Stops the tick and drops the callback. */
    void stop ();

    bool isRunning () const noexcept;

    /** Marks the component's area of its window as needing display at once; does nothing
        for a component that is not on screen. */
    static void markDirtyNow (juce::Component& component);

    /** Asks the component's window to perform its pending repaints now, rather than at
        its next paint cycle; does nothing for a component that is not on screen. */
    static void flushPendingRepaints (juce::Component& component);

private:
    struct Record;
    std::unique_ptr<Record> record;

    JUCE_DECLARE_NON_COPYABLE (MainQueueMeterDrive)
};
