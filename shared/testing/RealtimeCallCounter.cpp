/*
 * Defines functions with the C library's own names, so the program's calls land here, are counted
 * and are passed on. Each wrapper takes the same path: find the real function, add one through
 * countLock or countSyscall if this thread is counting, and return the real result.
 * RealtimeCallCounter holds no data of its own: it resets, switches and reads three thread-local
 * variables, so it must be built, read and destroyed on the measured thread.
 */
#include "RealtimeCallCounter.h"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>

namespace
{
// Being thread-local, these need no atomics; two counters on one thread would share them, and the
// second would reset the first.
thread_local bool counting = false;
thread_local long lockCount = 0;
thread_local long syscallCount = 0;

template <typename Fn>
Fn realFunction (const char* name)
{
    // RTLD_NEXT searches the objects after this one; a plain lookup by name could find the wrapper
    // itself and recurse without end.
    return reinterpret_cast<Fn> (::dlsym (RTLD_NEXT, name));
}

// A function-local static keeps the pointer, so dlsym runs once per wrapper; decltype takes the
// signature from the header's declaration.
#define QUORRIN_REAL(name) static const auto real = realFunction<decltype (&::name)> (#name)

inline void countLock () noexcept
{
    // Wrappers also serve threads that have no counter; there the flag is false and the call just
    // passes through.
    if (counting)
        ++lockCount;
}

inline void countSyscall () noexcept
{
    if (counting)
        ++syscallCount;
}
} // namespace

RealtimeCallCounter::RealtimeCallCounter () noexcept
{
    // Totals are cleared here and not in the destructor, so each counter starts from zero whatever
    // the last one left.
    lockCount = 0;
    syscallCount = 0;
    counting = true;
}

RealtimeCallCounter::~RealtimeCallCounter () noexcept
{
    counting = false;
}

long RealtimeCallCounter::locks () const noexcept
{
    return lockCount;
}

long RealtimeCallCounter::systemCalls () const noexcept
{
    return syscallCount;
}

void RealtimeCallCounter::pause () noexcept
{
    // Leaves both totals as they are, so resume carries on from them: 3 locks, a pause, then 2
    // more read 5.
    counting = false;
}

void RealtimeCallCounter::resume () noexcept
{
    counting = true;
}

// Each wrapper finds the C library's own function on first use; calls the C library makes
// inside itself do not pass through here.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        QUORRIN_REAL (pthread_mutex_lock);
        countLock ();
        return real (m);
    }

    // Counted before the attempt, so a try that finds the mutex busy adds one as well.
    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        QUORRIN_REAL (pthread_mutex_trylock);
        countLock ();
        return real (m);
    }

    int pthread_mutex_timedlock (pthread_mutex_t* m, const struct timespec* t)
    {
        QUORRIN_REAL (pthread_mutex_timedlock);
        countLock ();
        return real (m, t);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        QUORRIN_REAL (pthread_rwlock_rdlock);
        countLock ();
        return real (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        QUORRIN_REAL (pthread_rwlock_wrlock);
        countLock ();
        return real (l);
    }

    int pthread_spin_lock (pthread_spinlock_t* l)
    {
        QUORRIN_REAL (pthread_spin_lock);
        countLock ();
        return real (l);
    }

    // Counts as a lock since it can block the caller, while sem_post below counts as a system
    // call.
    int sem_wait (sem_t* s)
    {
        QUORRIN_REAL (sem_wait);
        countLock ();
        return real (s);
    }

    int sem_post (sem_t* s)
    {
        QUORRIN_REAL (sem_post);
        countSyscall ();
        return real (s);
    }

    // Adds one system call and no lock: the mutex is taken again inside the C library, past the
    // pthread_mutex_lock wrapper.
    int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
    {
        QUORRIN_REAL (pthread_cond_wait);
        countSyscall ();
        return real (c, m);
    }

    int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
    {
        QUORRIN_REAL (pthread_cond_timedwait);
        countSyscall ();
        return real (c, m, t);
    }

    int pthread_cond_signal (pthread_cond_t* c)
    {
        QUORRIN_REAL (pthread_cond_signal);
        countSyscall ();
        return real (c);
    }

    int pthread_cond_broadcast (pthread_cond_t* c)
    {
        QUORRIN_REAL (pthread_cond_broadcast);
        countSyscall ();
        return real (c);
    }

    // The real call comes last, so its result and errno reach the caller untouched; a write that
    // fails has still been counted.
    ssize_t write (int fd, const void* data, size_t n)
    {
        QUORRIN_REAL (write);
        countSyscall ();
        return real (fd, data, n);
    }

    ssize_t read (int fd, void* data, size_t n)
    {
        QUORRIN_REAL (read);
        countSyscall ();
        return real (fd, data, n);
    }

    ssize_t writev (int fd, const struct iovec* v, int n)
    {
        QUORRIN_REAL (writev);
        countSyscall ();
        return real (fd, v, n);
    }

    ssize_t send (int fd, const void* data, size_t n, int flags)
    {
        QUORRIN_REAL (send);
        countSyscall ();
        return real (fd, data, n, flags);
    }

    ssize_t sendto (int fd, const void* data, size_t n, int flags, const struct sockaddr* a, socklen_t l)
    {
        QUORRIN_REAL (sendto);
        countSyscall ();
        return real (fd, data, n, flags, a, l);
    }

    ssize_t sendmsg (int fd, const struct msghdr* m, int flags)
    {
        QUORRIN_REAL (sendmsg);
        countSyscall ();
        return real (fd, m, flags);
    }

    // A poll with timeout 0 returns at once but counts the same.
    int poll (struct pollfd* f, nfds_t n, int timeout)
    {
        QUORRIN_REAL (poll);
        countSyscall ();
        return real (f, n, timeout);
    }

    int select (int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t)
    {
        QUORRIN_REAL (select);
        countSyscall ();
        return real (n, r, w, e, t);
    }

    int nanosleep (const struct timespec* t, struct timespec* rest)
    {
        QUORRIN_REAL (nanosleep);
        countSyscall ();
        return real (t, rest);
    }

    int clock_nanosleep (clockid_t c, int flags, const struct timespec* t, struct timespec* rest)
    {
        QUORRIN_REAL (clock_nanosleep);
        countSyscall ();
        return real (c, flags, t, rest);
    }

    int usleep (useconds_t us)
    {
        QUORRIN_REAL (usleep);
        countSyscall ();
        return real (us);
    }

    int sched_yield ()
    {
        QUORRIN_REAL (sched_yield);
        countSyscall ();
        return real ();
    }

    int close (int fd)
    {
        QUORRIN_REAL (close);
        countSyscall ();
        return real (fd);
    }

    int open (const char* path, int flags, ...)
    {
        QUORRIN_REAL (open);
        countSyscall ();
        va_list args;
        va_start (args, flags);
        const auto mode = (mode_t) va_arg (args, int);
        va_end (args);
        return real (path, flags, mode);
    }

    int openat (int dir, const char* path, int flags, ...)
    {
        QUORRIN_REAL (openat);
        countSyscall ();
        va_list args;
        va_start (args, flags);
        const auto mode = (mode_t) va_arg (args, int);
        va_end (args);
        return real (dir, path, flags, mode);
    }

    // Counts direct calls only; mappings malloc makes for large blocks stay inside the C library.
    void* mmap (void* a, size_t n, int prot, int flags, int fd, off_t off)
    {
        QUORRIN_REAL (mmap);
        countSyscall ();
        return real (a, n, prot, flags, fd, off);
    }

    int munmap (void* a, size_t n)
    {
        QUORRIN_REAL (munmap);
        countSyscall ();
        return real (a, n);
    }

    int ioctl (int fd, unsigned long request, ...)
    {
        // The type is spelled out with a void* third parameter, as ioctl's own declaration ends in
        // an ellipsis.
        static const auto real = realFunction<int (*) (int, unsigned long, void*)> ("ioctl");
        countSyscall ();
        va_list args;
        va_start (args, request);
        void* argument = va_arg (args, void*);
        va_end (args);
        return real (fd, request, argument);
    }

    long syscall (long number, ...)
    {
        static const auto real =
            realFunction<long (*) (long, long, long, long, long, long, long)> ("syscall");
        countSyscall ();
        va_list args;
        va_start (args, number);
        // The wrapper does not work out from number how many arguments follow; it passes on six,
        // the most a Linux system call takes.
        long a[6];
        for (auto& v : a)
            v = va_arg (args, long);
        va_end (args);
        return real (number, a[0], a[1], a[2], a[3], a[4], a[5]);
    }
}
