#pragma once
// What the software player decodes with, as the about page credits it: the FFmpeg release and the licence the
// linked libraries were built under, read from the libraries themselves.
//
// Threads: any.
#include <string>

std::string decoderLibrariesNotice();
