/*
 * Chooses at compile time between the lookup in Send1Resources and an empty EmbeddedResources.
 */
#include "Send1Artwork.h"

#if QUORRIN_HAS_SEND1_ARTWORK
#include "Send1Resources.h"
#endif

namespace send1
{
EmbeddedResources bundleArtwork ()
{
#if QUORRIN_HAS_SEND1_ARTWORK
    return EmbeddedResources (&Send1Resources::getNamedResource);
#else
    return {};
#endif
}
} // namespace send1
