#pragma once

#include <juce_core/juce_core.h>

/** One named POSIX shared-memory object, mapped for reading and writing.

    The system name is "/qw" followed by the legal file name made from the object name.
    The first opener creates it exclusively (mode 0600) and sizes it; later openers map it
    at whatever size it has. Failures are silent: the object is then absent (base null,
    size 0) for its whole life. The object is never unlinked.

    [message thread] construction and destruction.
*/
class QWSharedMemory
{
public:
    QWSharedMemory (const juce::String& objectName, int requestedSize);
    ~QWSharedMemory ();

    QWSharedMemory (const QWSharedMemory&) = delete;
    QWSharedMemory& operator= (const QWSharedMemory&) = delete;

    /** The system name used for an object name ("/qw" + legal file name). */
    static juce::String systemNameFor (const juce::String& objectName);

    /** Puts a prefix in front of every object name opened from now on in this process, so
        tests run on objects of their own and never on the product's. Empty by default.
        [test code] before any instance is built. */
    static void setNamePrefixForTesting (const juce::String& prefix);

    /** The prefix now in force, so a test can put the one before it back. [test code] */
    static juce::String getNamePrefixForTesting ();

    /** How many 1 ms looks an opener gives an empty object to be sized by its creator. */
    static constexpr int kEmptyObjectWaits = 20;

    int size = 0;         // actual size of the mapped object; 0 when absent
    void* base = nullptr; // start of the mapping; null when absent
    bool created = false; // true when this instance created the object
    juce::String name;    // the system name
    int fd = -1;          // open descriptor, -1 when none
};
