#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>

/** Shared-memory objects of a test's own. While an instance lives, every object this process
    opens is named under a prefix of its own (the process id and a count, so neither another
    test process nor another scope of this one meets them); when it goes, every object the
    plug-ins open is unlinked under that prefix, with the test's own objects named on
    construction, and the prefix in force before comes back, so scopes nest. The same objects
    are unlinked on construction too: a crashed earlier process with the same id may have left
    them.

    The prefix holds for the whole process: [test code] with no processor alive that was made
    under another prefix. */
class OwnSharedObjects
{
public:
    /** testObjects: objects of the test's own, unlinked with the plug-ins' ones. */
    explicit OwnSharedObjects (std::initializer_list<const char*> testObjects = {});
    ~OwnSharedObjects ();

    OwnSharedObjects (const OwnSharedObjects&) = delete;
    OwnSharedObjects& operator= (const OwnSharedObjects&) = delete;

    /** A prefix that no other live process and no other call in this one gets. */
    static juce::String uniquePrefix ();

    /** Every shared object the plug-ins open, as the classes that own them name them. */
    static juce::StringArray productObjectNames ();

    /** The prefix in force while this instance lives; a child process takes it to share the
        objects. */
    const juce::String prefix;

private:
    void unlinkAll () const;

    const juce::String previous;
    juce::StringArray names;
};
