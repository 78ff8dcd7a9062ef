#include "PingThreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
struct ThreadCount
{
    std::mutex mutex;
    std::condition_variable done;
    int started = 0;
    int finished = 0; // work done
    int joining = 0;  // held by a joiner
    int joined = 0;   // ended, its thread-local state (the TLS library's among it) released
};

// Never destroyed, so a thread that outlives static destruction at exit still finds it.
ThreadCount& threadCount ()
{
    static auto* count = new ThreadCount ();
    return *count;
}

void count (int ThreadCount::*counter, int step)
{
    auto& c = threadCount ();
    {
        const std::lock_guard<std::mutex> lock (c.mutex);
        c.*counter += step;
    }
    c.done.notify_all ();
}
} // namespace

bool PingThreads::start (void (*work) ())
{
    count (&ThreadCount::started, 1);

    try
    {
        auto* worker = new std::thread (
            [work]
            {
                const struct Finished
                {
                    ~Finished () { count (&ThreadCount::finished, 1); }
                } finished;
                work ();
            });

        count (&ThreadCount::joining, 1);
        try
        {
            std::thread (
                [worker]
                {
                    worker->join ();
                    delete worker;
                    count (&ThreadCount::joined, 1);
                })
                .detach ();
        }
        catch (...)
        {
            count (&ThreadCount::joining, -1);
            worker->detach ();
            delete worker;
        }

        return true;
    }
    catch (...)
    {
        // No thread: nothing runs, and nothing is waited for.
        count (&ThreadCount::started, -1);
        return false;
    }
}

bool PingThreads::waitForAll (int timeoutMs)
{
    auto& c = threadCount ();
    std::unique_lock<std::mutex> lock (c.mutex);
    return c.done.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                            [&c] { return c.finished == c.started && c.joined == c.joining; });
}
