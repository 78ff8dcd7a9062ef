/*
 * Wraps the bundle's named-resource lookup in an EmbeddedResources for the editor.
 */
#include "Receiver1Artwork.h"

#include "Receiver1Resources.h"

EmbeddedResources receiver1Artwork ()
{
    return EmbeddedResources (Receiver1Resources::getNamedResource);
}
