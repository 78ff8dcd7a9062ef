/*
 * Wraps the bundle's generated lookup function as the editor's resource set.
 */
#include "Receiver2Artwork.h"

#include "Receiver2Resources.h"

EmbeddedResources receiver2Artwork ()
{
    return EmbeddedResources (Receiver2Resources::getNamedResource);
}
