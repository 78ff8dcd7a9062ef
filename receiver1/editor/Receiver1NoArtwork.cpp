/*
 * Supplies an empty set of images, for builds without the artwork.
 */
#include "Receiver1Artwork.h"

EmbeddedResources receiver1Artwork ()
{
    return {};
}
