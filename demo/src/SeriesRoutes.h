#pragma once

// A long series of the demo service, to page through the player's episode panes: album kSeriesAlbum with
// kSeriesEpisodes episodes (videos 400001 to 400250; episode n is 400000 + n), served in pages of 60 (pages 1-5
// on the wire, the last holding 10). Every episode plays the 2-minute series clip (long enough to browse the
// episode panes while it plays) through the play routes' dispatch. Installed by PlayRoutes::install after its
// own routes; it answers only these requests of the API paths and passes every other one on.
//
//   <api> mod=mob ctl=albumvlist act=detail id=<kSeriesAlbum> vid= b=   album detail with the page holding vid,
//                                                                         else page b (1-based; blank or bad: 1)
//   <api> mod=mob ctl=video act=detail id=<400001..400250>               video detail (media id "s" + vid)
//   <api> mod=minfo ctl=videofile mmsid=s<vid> tm key                    stream files of the three definitions,
//                                                                         signed as the play routes sign them
//                                                                         (403 for a wrong key, status 5 for a tm
//                                                                         too far from the service's clock)
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class SeriesRoutes {
public:
    static constexpr const char* kSeriesAlbum = "100250";
    static constexpr const char* kSeriesName = "山海长歌";
    static constexpr int kSeriesEpisodes = 250;
    static constexpr int kFirstVideo = 400001;

    static constexpr const char* kSeriesMedia = "series_320x180.mp4";
    // The length of every episode (its media's): long enough for the play history to resume it.
    static constexpr int kEpisodeSeconds = 240;

    // streamFileSalt: the salt of the client's stream-file signature.
    static void install(DemoService& service, std::string streamFileSalt);
};

} // namespace demo
