/*
 * Runs a callback from a JUCE timer and passes repaint requests straight to a component's window.
 * The drive's methods forward to a private Record, which holds the timer and the callback.
 * Starting goes through a stop, so the old callback is dropped before the new one is stored. The
 * two static repaint helpers use no drive state.
 */
#include "MainQueueMeterDrive.h"

#include <cmath>

struct MainQueueMeterDrive::Record : private juce::Timer
{
    std::function<void ()> callback;
    // A callback that stops or restarts its own drive is kept alive until it returns.
    std::function<void ()> retired;
    bool inCallback = false;

    void begin (int intervalMs) { startTimer (intervalMs); }
    void end ()
    {
        stopTimer ();
        if (inCallback && !retired) // the first one retired is the one running
            retired = std::move (callback);
        callback = nullptr;
    }
    bool running () const noexcept { return isTimerRunning (); }

private:
    void timerCallback () override
    {
        if (!callback)
            return;
        inCallback = true;
        callback ();
        inCallback = false;
        retired = nullptr;
    }
};

MainQueueMeterDrive::MainQueueMeterDrive ()
    : record (std::make_unique<Record> ())
{
}

MainQueueMeterDrive::~MainQueueMeterDrive ()
{
    stop ();
}

void MainQueueMeterDrive::start (double ticksPerSecond, std::function<void ()> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stop ();
    record->callback = std::move (callback);

    // A rate that is not positive and finite leaves the editor static.
    if (!(ticksPerSecond > 0.0) || !std::isfinite (ticksPerSecond))
        return;

    // The timer takes whole milliseconds: 60 ticks per second gives 16.67, rounded to 17. Rates
    // above 2000 would round to 0 and are held at 1 ms, while a rate of 0.5 is raised to one tick
    // a second.
    const auto intervalMs = juce::jlimit (1, 1000, static_cast<int> (std::lround (1000.0 / ticksPerSecond)));
    record->begin (intervalMs);
}

void MainQueueMeterDrive::stop ()
{
    JUCE_ASSERT_MESSAGE_THREAD
    record->end ();
}

bool MainQueueMeterDrive::isRunning () const noexcept
{
    return record->running ();
}

void MainQueueMeterDrive::markDirtyNow (juce::Component& component)
{
    auto* peer = component.getPeer ();
    if (peer == nullptr)
        return;

    // The peer repaints in the coordinates of its own top-level component, so the bounds are
    // converted first.
    const auto area = peer->getComponent ().getLocalArea (&component, component.getLocalBounds ());
    peer->repaint (area);
}

void MainQueueMeterDrive::flushPendingRepaints (juce::Component& component)
{
    if (auto* peer = component.getPeer ())
        peer->performAnyPendingRepaintsNow ();
}
