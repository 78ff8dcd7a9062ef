/*
 * Gathers request bits in one atomic word and passes them to the handler, straight from post on
 * the remembered message thread or else from the timer. Once stop has run, later posts are
 * dropped.
 */
#include "MessageThreadHandover.h"

MessageThreadHandover::MessageThreadHandover (Handler handlerToRun, int periodMs)
    : handler (std::move (handlerToRun))
{
    // Built on another thread, the id stays null until the first tick, and posts wait for the
    // timer.
    if (juce::MessageManager::existsAndIsCurrentThread ())
        messageThread.store (juce::Thread::getCurrentThreadId ());
    startTimer (std::max (1, periodMs));
}

MessageThreadHandover::~MessageThreadHandover ()
{
    stop ();
}

void MessageThreadHandover::post (std::uint32_t bits) noexcept
{
    if (bits == 0 || stopped.load (std::memory_order_relaxed))
        return;

    pending.fetch_or (bits, std::memory_order_release);

    // Compares thread ids: no lock and no system call.
    const auto self = juce::Thread::getCurrentThreadId ();
    if (self != nullptr && self == messageThread.load (std::memory_order_relaxed))
        runPending ();
}

void MessageThreadHandover::runPending ()
{
    // Taking and clearing are one step, so bits posted while the handler runs are kept for another
    // run.
    const auto bits = pending.exchange (0, std::memory_order_acquire);
    if (bits != 0 && handler && !stopped.load (std::memory_order_relaxed))
        handler (bits);
}

void MessageThreadHandover::timerCallback ()
{
    messageThread.store (juce::Thread::getCurrentThreadId (), std::memory_order_relaxed);
    runPending ();
}

void MessageThreadHandover::stop ()
{
    stopped.store (true);
    stopTimer ();
    pending.store (0);
}
