#pragma once

// Test media made by the real command-line tools (qrencode, ffmpeg) in a temporary folder.

#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace mediatest {

using testsupport::run;
using TempFolder = testsupport::TempFolder;

} // namespace mediatest
