#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

/** A juce::Timer that calls a stored function.

    The function is copied under a mutex before each call, so another thread may replace or
    clear it while a tick runs: an owner clears it before it goes away, and a tick that has
    already started calls the copy it took.

    [any thread] setCallback, clearCallback; [message thread] timerCallback and the
    juce::Timer members.
*/
class TimerHelper : public juce::Timer
{
public:
    TimerHelper () = default;
    ~TimerHelper () override;

    void setCallback (std::function<void ()> newCallback);
    void clearCallback ();

    void timerCallback () override;

private:
    std::mutex callbackLock;
    std::function<void ()> callback;

    JUCE_DECLARE_NON_COPYABLE (TimerHelper)
};
