#pragma once

#include "EmbeddedResources.h"

namespace send2
{
/** The Send II bundle's embedded images and font; empty in builds without the artwork, where
    the editor draws its controls without images. */
EmbeddedResources bundleArtwork ();
} // namespace send2
