#include "QWSharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace
{
juce::String& testNamePrefix ()
{
    static juce::String prefix;
    return prefix;
}
} // namespace

void QWSharedMemory::setNamePrefixForTesting (const juce::String& prefix)
{
    testNamePrefix () = prefix;
}

juce::String QWSharedMemory::getNamePrefixForTesting ()
{
    return testNamePrefix ();
}

juce::String QWSharedMemory::systemNameFor (const juce::String& objectName)
{
    return "/qw" + juce::File::createLegalFileName (testNamePrefix () + objectName);
}

QWSharedMemory::QWSharedMemory (const juce::String& objectName, int requestedSize)
    : size (requestedSize)
    , name (systemNameFor (objectName))
{
    const auto* systemName = name.toRawUTF8 ();

    fd = ::shm_open (systemName, O_RDWR | O_CREAT | O_EXCL, 0600);

    if (fd >= 0)
    {
        created = true;

        if (::ftruncate (fd, (off_t) requestedSize) != 0)
        {
            size = 0;
            return;
        }
    }
    else
    {
        // Whatever made the exclusive create fail, try the existing object; an opener
        // never resizes it.
        fd = ::shm_open (systemName, O_RDWR, 0600);

        if (fd < 0)
        {
            size = 0;
            return;
        }
    }

    struct stat info
    {
    };

    if (::fstat (fd, &info) != 0)
    {
        size = 0;
        return;
    }

    // A creator sizes its object right after creating it, so an opener that comes in between
    // finds it empty for a moment. Look again briefly before calling it absent; otherwise an
    // instance started at that moment would stay without the object for its whole life.
    for (int wait = 0; !created && info.st_size == 0 && wait < kEmptyObjectWaits; ++wait)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

        if (::fstat (fd, &info) != 0)
        {
            size = 0;
            return;
        }
    }

    // From here on the object's real size counts, not the size asked for. A foreign object
    // beyond the int range is mapped no further than that.
    size = (int) std::min<off_t> (info.st_size, (off_t) std::numeric_limits<int>::max ());

    if (size <= 0)
    {
        size = 0;
        return;
    }

    void* mapping = ::mmap (nullptr, (size_t) size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);

    if (mapping == MAP_FAILED)
    {
        size = 0;
        return;
    }

    base = mapping;
}

QWSharedMemory::~QWSharedMemory ()
{
    if (base != nullptr)
        ::munmap (base, (size_t) size);

    if (fd != -1)
        ::close (fd);
}
