#pragma once

#include "EmbeddedResources.h"

/** The first-edition Receiver bundle's embedded images and font; none in builds made
    without the artwork (the sanitizer builds). */
EmbeddedResources receiver1Artwork ();
