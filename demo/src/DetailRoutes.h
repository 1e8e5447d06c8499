#pragma once

// Details of the catalogue's generated titles, so that every poster that opens a detail page has one: the title
// of seed s (CatalogueRoutes::generatedTitle) is album kFirstTitle + s, with 20 + s % 30 episodes that play the
// demo clip (videos kFirstEpisode + s x 1000 + n, n from 1), shown as numbers for an even seed and as names for an
// odd one. Asked as a video, the same id is one single video of that title. Installed by PlayRoutes::install; it
// answers only these requests of the API paths and passes every other one on.
//
//   <api> mod=mob ctl=album act=detail id=<album>                  album detail (module 18)
//   <api> mod=mob ctl=video act=detail id=<album or episode>      the title as one video, or an episode (module 19)
//   <api> mod=mob ctl=videolist act=detail id=<album> vid= b=      the page of 60 holding vid, else page b (21)
//   <api> mod=mob ctl=albumvlist act=detail id=<album> vid= b=     album detail with that page (the play process)
//   <api> mod=minfo ctl=videofile mmsid=g<vid> tm key              stream files, signed as the play routes sign
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class DetailRoutes {
public:
    static constexpr int kFirstTitle = 300000;
    static constexpr int kTitleCount = 1000;
    static constexpr int kFirstEpisode = 6000000;

    // The seed of a generated title's id, or -1 for any other id.
    static int seedOfTitle(const std::string& id);
    // A title listed by name with three pages of episodes (seed 999, album 300999).
    static constexpr int kLongListSeed = 999;
    static constexpr int kLongListEpisodes = 150;

    // The series still updating (album 300109, 孤城天涯 in the home page's 电视剧 row): its episodes so far, more
    // to come, so that it can be followed (追剧).
    static constexpr int kUpdatingSeed = 109;
    static constexpr int kEpisodesToCome = 9;

    // The number of episodes of the title of a seed.
    static int episodesOf(int seed) { return seed == kLongListSeed ? kLongListEpisodes : 20 + seed % 30; }

    // streamFileSalt: the salt of the client's stream-file signature.
    static void install(DemoService& service, std::string streamFileSalt);
};

} // namespace demo
