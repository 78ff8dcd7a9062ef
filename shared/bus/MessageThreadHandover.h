#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <functional>

/** Hands work that needs the message thread over from whichever thread asked for it.

    A parameter may change on the audio thread (host automation), where nothing may lock,
    allocate or call the system. post() only sets bits in an atomic word; a message-thread
    timer takes the word and runs the owner's handler with the bits that were set, so several
    requests before the next tick coalesce into one. A request made on the message thread
    itself runs at once.

    [message thread] constructor, destructor, stop, runPending, the handler;
    [any thread] post, pendingBits.
*/
class MessageThreadHandover : private juce::Timer
{
public:
    using Handler = std::function<void (std::uint32_t bits)>;

    /** Short enough that handed-over work feels immediate, long enough to cost nothing. */
    static constexpr int kPeriodMs = 20;

    explicit MessageThreadHandover (Handler handlerToRun, int periodMs = kPeriodMs);
    ~MessageThreadHandover () override;

    MessageThreadHandover (const MessageThreadHandover&) = delete;
    MessageThreadHandover& operator= (const MessageThreadHandover&) = delete;

    /** Asks for the handler to run with these bits: now on the message thread, else at the
        next tick. Never locks, allocates or calls the system. */
    void post (std::uint32_t bits) noexcept;

    /** Runs the handler with the bits posted since the last run, if any. */
    void runPending ();

    /** Stops the timer and forgets what is pending (teardown). */
    void stop ();

    std::uint32_t pendingBits () const noexcept { return pending.load (std::memory_order_relaxed); }

private:
    void timerCallback () override;

    Handler handler;
    // The message thread as this object saw it; the framework's own test takes a lock.
    std::atomic<juce::Thread::ThreadID> messageThread{nullptr};
    // Release on post, acquire on take: the handler sees what the poster wrote before.
    std::atomic<std::uint32_t> pending{0};
    std::atomic<bool> stopped{false};
};
