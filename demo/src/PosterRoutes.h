#pragma once

// Poster pictures the demo service draws itself, and answers that stand where a picture is expected but are
// none. Installed on a service by whoever needs them.
//
//   GET /posters/<name>.png[?title=T&w=W&h=H]  200 image/png: W x H pixels (default 200 x 280, each 1-2000), a
//                                              colour chosen by the name, the title (default: the name) on it
//                                              (on a banner, 4:1 or wider, in a band of half its height)
//   GET /posters/broken/<name>.png             200 image/png whose body is the first half of that PNG, sent whole
//                                              (the transfer succeeds, the picture does not decode)
//   GET /posters/page/<name>.png               200 text/html: an error page
//   GET /posters/empty/<name>.png              200 image/png with an empty body
//
// Threads: any; the handlers run on the service's worker threads (drawing is serialised inside).

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class PosterRoutes {
public:
    static constexpr int kDefaultWidth = 200;
    static constexpr int kDefaultHeight = 280;
    static constexpr int kMaxSide = 2000;

    static void install(DemoService& service);
    // The PNG bytes of a poster; "" when drawing failed.
    static std::string posterPNG(const std::string& name, const std::string& title, int width, int height);
};

} // namespace demo
