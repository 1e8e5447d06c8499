#include "service/NQOrderInfo.h"

// A plain record: every member is defined in the header.
