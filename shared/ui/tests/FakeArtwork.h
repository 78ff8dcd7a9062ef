#pragma once

#include "EmbeddedResources.h"
#include "MessageQueuePump.h"

#include <string>
#include <vector>

namespace ui_test
{
/** Artwork for tests: every resource name that starts with a known prefix is a small PNG;
    every lookup is recorded, so tests see which frames were decoded. */
struct FakeArtwork
{
    static EmbeddedResources resources ();
    static std::vector<std::string>& lookups ();
    /** Names that are missing even though their prefix is known. */
    static std::vector<std::string>& missing ();
    static void reset ();
};

} // namespace ui_test
