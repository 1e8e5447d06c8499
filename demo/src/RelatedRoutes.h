#pragma once

// Introductions and related videos of the demo catalogue.
//
//   <api> mod/minfo/ctl/recommend/act/video/devid/../cid/../pid/<album>/vid/../uid/...mindex.html
//       the related videos of an album (URL module 108): {"r": [...]}, the other playable demo albums and the
//       two paid ones (for the catalogue's generated titles too, DetailRoutes), each with a poster of the
//       service's own (PosterRoutes). Album 100009 has none
//       ({"r": []}); album 100013's answer fails (status "3"); an album the demo does not know answers empty
//       (status "2").
//
// Introductions: the play routes add introduction(id) to the album and video details they answer (channel,
// score, director, cast, area, year, kinds and description, all in Chinese). Album 100003 is an entertainment
// show (channel 3): the player fetches the detail of each of its videos, whose descriptions differ by episode.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"
#include "platform/foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace demo {

class RelatedRoutes {
public:
    static constexpr const char* kNoRelatedAlbum = "100009";
    static constexpr const char* kFailingRelatedAlbum = "100013";
    static constexpr const char* kEntertainmentAlbum = "100003";

    // Adds the related-videos route; install it after the generic module routes (it passes every other request on).
    static void install(DemoService& service);

    // The introduction fields of a demo album or video (by its id; the album id for a video of an album), as a
    // dictionary to merge into its detail; empty for ids without one.
    static ns::Value introduction(std::string_view id, std::string_view albumId = {});
    // The demo albums with an introduction, and the title of one ("" for other ids).
    static std::vector<std::string> introducedAlbums();
    static std::string titleOf(std::string_view id);
    // Merges them into a detail body (a dictionary with "id" and, for a video, "pid").
    static void addIntroduction(ns::Value& body);
};

} // namespace demo
