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
    int finished = 0;
};

// Never destroyed, so a thread that outlives static destruction at exit still finds it.
ThreadCount& threadCount ()
{
    static auto* count = new ThreadCount ();
    return *count;
}

void countFinished ()
{
    auto& c = threadCount ();
    {
        const std::lock_guard<std::mutex> lock (c.mutex);
        ++c.finished;
    }
    c.done.notify_all ();
}
} // namespace

bool PingThreads::start (void (*work) ())
{
    auto& count = threadCount ();
    {
        const std::lock_guard<std::mutex> lock (count.mutex);
        ++count.started;
    }

    try
    {
        auto* worker = new std::thread (
            [work]
            {
                const struct Finished
                {
                    ~Finished () { countFinished (); }
                } finished;
                work ();
            });

        try
        {
            std::thread (
                [worker]
                {
                    worker->join ();
                    delete worker;
                })
                .detach ();
        }
        catch (...)
        {
            worker->detach ();
            delete worker;
        }

        return true;
    }
    catch (...)
    {
        // No thread: nothing runs, and nothing is waited for.
        {
            const std::lock_guard<std::mutex> lock (count.mutex);
            --count.started;
        }
        count.done.notify_all ();
        return false;
    }
}

bool PingThreads::waitForAll (int timeoutMs)
{
    auto& c = threadCount ();
    std::unique_lock<std::mutex> lock (c.mutex);
    return c.done.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                            [&c] { return c.finished == c.started; });
}
