#include "TimerHelper.h"

TimerHelper::~TimerHelper ()
{
    stopTimer ();
}

void TimerHelper::setCallback (std::function<void ()> newCallback)
{
    const std::lock_guard<std::mutex> guard (callbackLock);
    callback = std::move (newCallback);
}

void TimerHelper::clearCallback ()
{
    setCallback (nullptr);
}

void TimerHelper::timerCallback ()
{
    std::function<void ()> copy;

    {
        const std::lock_guard<std::mutex> guard (callbackLock);
        copy = callback;
    }

    // Called outside the lock, so the callback itself may clear or replace it.
    if (copy)
        copy ();
}
