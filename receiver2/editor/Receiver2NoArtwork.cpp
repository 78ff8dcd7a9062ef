/*
 * Defines the same function as Receiver2Artwork.cpp, so a build links only one.
 */
#include "Receiver2Artwork.h"

EmbeddedResources receiver2Artwork ()
{
    return {};
}
