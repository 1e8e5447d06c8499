#include "platform/uikit/TabBarItem.h"

// Header-only in substance; the pair keeps one class per header/source.
