#pragma once

// The catalogue answers of the demo service: the home answer and every channel's index answer, made on the fly
// in the service's envelope, with pictures drawn by the poster routes (installed with these). Deterministic: the same
// request gets the same answer (and the same markid), so the client's cache rules hold.
//
//   <api>/mod/mob/ctl/index/act/index/...mindex.html             the home answer: 6 focus pictures, 8 blocks of
//                                                                21 to 40 posters (244 in all), 2 boot pictures
//                                                                and the first-page pop-up
//   <api>/mod/mob/ctl/channelindex/act/index/cid/<cid>/...       a channel's index: 4 focus pictures and 5 blocks
//                                                                of 7 to 15 posters with their "更多" links
//   <api>/mod/mob/ctl/exchange/act/index[/exchid/<id>]/page/<n>/...  recommended apps
//   <dynamic>/dynamic.php?mod=passport&act=getUserByTk&tk=<token>   the user by login token (membership end)
//   <api>/mod/minfo/ctl/special|top/act/index[/sid|cid/<id>]/...  a topic or a chart with every entry's name
//   <api>/mod/mob/ctl/filter/act/index/...                       the filter rows of every channel
//   <api>/mod/mob/ctl/listalbum|listvideo/act/index/src/1/cg/<cid>/<filter path>/.../pn/<page>/ps/30/...
//                                                                a channel's filtered list, 300 items unfiltered
//   GET /catalogue/pages/<name>.html                             a small web page (the web jump targets)
//
// Home posters carry every jump code a detail model can take: detail, play (albums, and short videos of an
// album, of the play routes), browser and in-app web pages, topics, live streams of the service's own HLS media
// and the my page. Channel posters carry the channel API's codes: detail, play, live, browser and in-app pages.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class CatalogueRoutes {
public:
    // Installed after the generic module routes, which would otherwise answer these paths.
    static void install(DemoService& service);

    // The generated titles: two words each, one title for every pair of the word lists, taken by a seed (a home
    // poster of seed s that neither plays nor is the long series shows title s and has id 300000 + s).
    static constexpr int kGeneratedTitleCount = 576;
    static std::string generatedTitle(int seed);

    // The bodies (JSON texts) the routes wrap in an envelope; baseURL is the service's.
    static std::string homeBody(const std::string& baseURL);
    static std::string channelIndexBody(const std::string& baseURL, const std::string& cid);
    // Recommended apps of channel 11 (45 apps, the default), 12 (7) or 13 (29), 30 to a page; the first page also
    // names the three channels and 4 focus pictures (the 4th with a tel: address); app 6 of each channel has a
    // file: address. "" for a page past the end.
    static std::string exchangeBody(const std::string& baseURL, const std::string& exchid, int page);
    // The user by login token (plain JSON, no envelope): a token "vip:<seconds>" is a member whose membership
    // ends in that many seconds (negative: ended), warned kVipWarningDays days ahead; any other token has no
    // warning window.
    static constexpr int kVipWarningDays = 7;
    static std::string userByTokenBody(const std::string& token);
    // Topics 801-804 (8, 5, 1 and 0 videos; "" asks for 802) and charts 901-903 (7, 10 and 4 videos; "" asks for
    // 901); every video plays album 100001-100004. An unknown id gives "" (answered empty).
    static std::string topicBody(const std::string& baseURL, const std::string& sid);
    static std::string chartBody(const std::string& baseURL, const std::string& cid);
    // Filter rows of every channel: sort (or: 1 最新, 2 最热, 3 好评), area (50001-50006), year (2013-2010,
    // 1990), an empty row and type (60001-60004).
    static std::string filterBody();
    // A channel's filtered list: kFilteredTotal items unfiltered, 45 with an area, a third (+2) with a type, none
    // with year 1990; pages of kFilteredPageSize, every second album carrying a playable video.
    static constexpr int kFilteredTotal = 300;
    static constexpr int kFilteredPageSize = 30;
    static int filteredCount(const std::string& filterPath);
    static std::string listBody(const std::string& baseURL, const std::string& cid, const std::string& filterPath,
                                int page, bool videos);
    // A channel id without an index answers status 2 (empty): 1004 and 1005 have blocks, "7" does not exist.
    static bool hasChannelIndex(const std::string& cid);
};

} // namespace demo
