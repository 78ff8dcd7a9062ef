#include "OwnSharedObjects.h"
#include "QWSharedMemory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

namespace
{
// Names of our own, unique per test process, so runs never touch the product's objects.
// These tests look at the names themselves, so no prefix is in force.
juce::String uniqueName (const char* tag)
{
    return OwnSharedObjects::uniquePrefix () + tag;
}

/** Unlinks the object before (a crashed run with the same process id may have left it) and
    after. */
struct Unlinker
{
    explicit Unlinker (juce::String n)
        : name (QWSharedMemory::systemNameFor (n))
    {
        ::shm_unlink (name.toRawUTF8 ());
    }
    ~Unlinker () { ::shm_unlink (name.toRawUTF8 ()); }
    juce::String name;
};
} // namespace

TEST (QWSharedMemory, CreatesZeroFilledObjectWithMode0600AndOpensExisting)
{
    const auto objectName = uniqueName ("create");
    Unlinker cleanup (objectName);

    QWSharedMemory first (objectName, 64);
    ASSERT_NE (first.base, nullptr);
    EXPECT_TRUE (first.created);
    EXPECT_EQ (first.size, 64);
    EXPECT_EQ (first.name, "/qw" + objectName);

    struct stat info
    {
    };
    ASSERT_EQ (::fstat (first.fd, &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);

    const auto* bytes = static_cast<const unsigned char*> (first.base);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (bytes[i], 0);

    static_cast<unsigned char*> (first.base)[10] = 42;

    QWSharedMemory second (objectName, 4096); // a different size is not applied
    ASSERT_NE (second.base, nullptr);
    EXPECT_FALSE (second.created);
    EXPECT_EQ (second.size, 64);
    EXPECT_EQ (static_cast<const unsigned char*> (second.base)[10], 42);
}

TEST (QWSharedMemory, ObjectLeftAtSizeZeroIsAbsentForLaterOpeners)
{
    const auto objectName = uniqueName ("empty");
    Unlinker cleanup (objectName);

    // A creator whose ftruncate never happened (or has not happened yet).
    const int fd =
        ::shm_open (QWSharedMemory::systemNameFor (objectName).toRawUTF8 (), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE (fd, 0);

    {
        QWSharedMemory opener (objectName, 64);
        EXPECT_FALSE (opener.created);
        EXPECT_EQ (opener.base, nullptr);
        EXPECT_EQ (opener.size, 0);
        EXPECT_GE (opener.fd, 0); // kept until destruction, which must not munmap a null mapping
    }

    struct stat info
    {
    };
    ASSERT_EQ (::fstat (fd, &info), 0);
    EXPECT_EQ (info.st_size, 0); // an opener never resizes
    ::close (fd);
}

TEST (QWSharedMemory, ContentsOutliveTheLastInstance)
{
    const auto objectName = uniqueName ("survive");
    Unlinker cleanup (objectName);

    {
        QWSharedMemory first (objectName, 16);
        ASSERT_NE (first.base, nullptr);
        static_cast<unsigned char*> (first.base)[15] = 7;
    }

    QWSharedMemory later (objectName, 16);
    ASSERT_NE (later.base, nullptr);
    EXPECT_FALSE (later.created);
    EXPECT_EQ (static_cast<const unsigned char*> (later.base)[15], 7);
}

TEST (QWSharedMemory, TestPrefixKeepsTestsAwayFromTheProductsObjects)
{
    QWSharedMemory::setNamePrefixForTesting ("probe_");
    EXPECT_EQ (QWSharedMemory::systemNameFor ("SharedAudioBus_v8"), "/qwprobe_SharedAudioBus_v8");
    QWSharedMemory::setNamePrefixForTesting ({});
    EXPECT_EQ (QWSharedMemory::systemNameFor ("SharedAudioBus_v8"), "/qwSharedAudioBus_v8");
    EXPECT_EQ (QWSharedMemory::systemNameFor ("a/b"), "/qwab");
}

TEST (QWSharedMemory, OpenerThatArrivesBeforeTheCreatorSizesTheObjectStillMapsIt)
{
    // The creator's exclusive create and its ftruncate are two steps; an opener racing into
    // that gap must wait for the size rather than stay without the object.
    for (int round = 0; round < 20; ++round)
    {
        const auto objectName = uniqueName ("gap");
        Unlinker cleanup (objectName);
        const auto systemName = QWSharedMemory::systemNameFor (objectName);

        const int fd = ::shm_open (systemName.toRawUTF8 (), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE (fd, 0);

        std::atomic<bool> opening{false};
        std::thread creator (
            [&]
            {
                while (!opening.load ())
                    std::this_thread::yield ();
                ASSERT_EQ (::ftruncate (fd, 64), 0);
            });

        opening.store (true);
        QWSharedMemory opener (objectName, 64);
        creator.join ();
        ::close (fd);

        EXPECT_FALSE (opener.created);
        ASSERT_NE (opener.base, nullptr) << "round " << round;
        EXPECT_EQ (opener.size, 64);
    }
}
