#pragma once

#include "EmbeddedResources.h"

/** The Receiver II bundle's embedded images and font; no artwork at all in builds made
    without it (the sanitizer builds), where every image is missing and nothing is drawn. */
EmbeddedResources receiver2Artwork ();
