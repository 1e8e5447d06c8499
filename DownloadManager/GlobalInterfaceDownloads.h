#pragma once

// The download members of GlobalInterface are declared with the class but defined in this layer
// (GlobalInterfaceDownloads.cpp, they read the download table): code that calls them includes this header, so its
// layer's line in LAYERS.md names the downloads it links with.
#include "Utility/GlobalInterface.h"
