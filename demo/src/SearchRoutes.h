#pragma once

// Search of the demo service: an index over every demo title (the introduced albums, the long series and the
// generated two-word titles), the stars of their casts with their works, special albums with official sites of
// their own, and the outside sites albums can also be played from. Answers are made on the fly in the service's
// envelope and are deterministic (the same request gets the same answer and markid).
//
//   <api> mod=minfo ctl=hotwords act=index                  10 hot words and the recommended search text
//   <api>dynamic.php mod=minfo ctl=suggest keyword num      up to num titles and stars containing keyword
//   <api> mod=mob ctl=searchinit act=index                  the channels of the result page and the source sites
//   <api>dynamic.php mod=mob ctl=searchmix wd cg pn ps anum the mixed result: stars, special albums, at most anum
//                                                           albums and page pn of ps single videos
//   <api>dynamic.php mod=mob ctl=searchstar sr             a star's work categories and first albums
//   <api>dynamic.php mod=mob ctl=searchalbum sa cg pn ps    a page of albums: a star's works, else titles with sa
//   <api>dynamic.php mod=mob ctl=searchvideo wd cg pn ps    a page of single videos
//   <api>dynamic.php mod=mob ctl=searchsrc act=srclist src id    the sites an album can be played from
//   <api>dynamic.php mod=mob ctl=searchsrc act=videolist site id the episodes of an album on an outside site
//   <api> mod=minfo ctl=recommend act=index                 10 recommended albums and videos
//
// A title matches a keyword that is part of its title or of one of its stars' names; cg "" is every channel. A
// keyword that matches nothing answers a mixed result without stars, albums, videos or special albums. A page past
// the end, or the sources of an album the demo does not know, answers empty (status "2"). Pages hold 1 to
// kMaxPageSize items. Episodes and programmes on outside sites open pages of the catalogue routes.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class SearchRoutes {
public:
    static constexpr int kMaxPageSize = 500;
    // Part of 24 generated titles (one first word) and of nothing else.
    static constexpr const char* kCommonKeyword = "星河";
    static constexpr const char* kStarKeyword = "陆铮";

    // Installed after the generic module routes, which would otherwise answer these requests.
    static void install(DemoService& service);

    // The bodies (JSON texts) the routes wrap in an envelope; baseURL is the service's. An empty text stands for
    // an empty answer.
    static std::string hotWordsBody();
    static std::string suggestBody(const std::string& keyword, int count);
    static std::string initDataBody(const std::string& baseURL);
    static std::string mixedBody(const std::string& baseURL, const std::string& keyword, const std::string& cid,
                                 int page, int pageSize, int albums);
    static std::string albumPageBody(const std::string& baseURL, const std::string& starOrKeyword,
                                     const std::string& cid, int page, int pageSize);
    // A star's work categories (albums of each channel, then all their videos) and their first albums.
    static std::string starWorksBody(const std::string& baseURL, const std::string& star);
    static std::string videoPageBody(const std::string& baseURL, const std::string& keyword, const std::string& cid,
                                     int page, int pageSize);
    static std::string sourcesBody(const std::string& albumId);
    static std::string outerVideosBody(const std::string& baseURL, const std::string& site, const std::string& albumId);
    static std::string recommendBody(const std::string& baseURL);
};

} // namespace demo
