/*
 * Wraps the compiled-in artwork lookup as EmbeddedResources, or returns an empty one without
 * artwork.
 */
#include "SendArtwork.h"

#if QUORRIN_HAS_SEND2_ARTWORK
#include "Send2Resources.h"
#endif

namespace send2
{
EmbeddedResources bundleArtwork ()
{
#if QUORRIN_HAS_SEND2_ARTWORK
    return EmbeddedResources (&Send2Resources::getNamedResource);
#else
    return {};
#endif
}
} // namespace send2
