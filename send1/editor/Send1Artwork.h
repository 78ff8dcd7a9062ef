#pragma once

#include "EmbeddedResources.h"

namespace send1
{
/** The first-edition Send bundle's embedded images and font; empty in builds without the
    artwork, where the editor draws its controls without images. */
EmbeddedResources bundleArtwork ();
} // namespace send1
