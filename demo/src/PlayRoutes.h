#pragma once

// Play dispatch of the demo service: video and album details of the demo catalogue, the signed stream-file list,
// the dispatch of each stream URL to the service's own media, the server expiry time for live signing and the
// signed live dispatch. Install it after the generic module routes: it answers only its own requests of the API
// paths and passes every other one on to them.
//
//   <api> mod=mob ctl=video act=detail id=<vid>                 video detail (demo videos; others pass on)
//   <api> mod=mob ctl=albumvlist act=detail id=<pid> vid= b=    album detail with its episode page
//   <api> mod=mob ctl=album act=detail id=<pid>                 album detail (the detail page's)
//   <api> mod=mob ctl=videolist act=detail id=<pid> vid= b=     the episode page alone: the page holding vid, else
//                                                               page b (1-based; blank or bad: 1)
//   <api> mod=minfo ctl=videofile act=index mmsid tm key ...    the stream files: key must be md5 of
//                                                               "mmsid,tm,<stream-file salt>", else 403; a tm
//                                                               more than kMaxClockSkew from the service's clock
//                                                               answers status 5 (expired); tss=no (a download)
//                                                               gets the mp4 files of every video, HLS ones too
//   <api> mod=mob ctl=albumpay act=detail id=<pid>              charge terms {"chargetype": ...} of the paid albums
//   <api> mod=passport ctl=index act=getService pid uname userid  entitlement: {"status": 1} or {"status": 0,
//                                                               "values": {"ticketSize": <vouchers>}} (no envelope)
//   <api> mod=passport ctl=index act=updTicketServlet (POST userid, pid, name, sign)
//                                                               {"code": "0"} spent; "1" wrong sign; "2" no voucher
//   POST /m3u8api/ ahl=<ads joined by "|"> vl=<dispatch URL>   the ad merge: {"vs", "ahs", "muri"}
//   <api> mod=mob ctl=timeexpirestamp                           {"expiretime": "<now + 3600>"} (no envelope)
//   GET /play/dispatch/<behaviour>?file=<media file>&st=<signing time>&n=<url index>...
//                                                               {"location": "<base>/media/<file>"}; 424 once the
//                                                               signing time is older than kDispatchValidity
//   GET /play/live/<stream code>?...&tm=<expiry>&key=<md5 of "code,tm,<live salt>">
//                                                               {"nodelist": [{"location": <live playlist>}]};
//                                                               a wrong key answers 403
//
// Behaviours of a dispatch URL: "ok"; "expired" (424 always); "error" (500); "nolocation" (200 without
// "location"); "notjson" (200, a body that is no JSON); "loop" (a redirect to itself, without end); "file",
// "script", "data", "relative" (200 with a "location" that is a file:, javascript: or data: address or a relative
// path).
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/CloudRoutes.h"
#include "demo/src/DemoService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace demo {

class PlayRoutes {
public:
    struct Salts {
        std::string streamFile; // signs the stream-file request
        std::string liveStream; // signs live addresses
        std::string voucher;    // the word of the voucher signature
        std::string feedback;   // signs the feedback form
        std::string logUpload;  // keys a problem report's error-log upload
        std::string loginSign;  // signs the password login (the account routes check it)
    };

    static constexpr const char* kEntitledUser = "7001"; // may watch every paid album
    static constexpr const char* kVoucherUser = "7003";  // starts with 3 movie vouchers
    static constexpr const char* kFailingUser = "7009";  // the entitlement check fails

    static constexpr std::int64_t kMaxClockSkew = 3600;     // seconds between a request's tm and the service's clock
    static constexpr std::int64_t kDispatchValidity = 7200; // seconds a signed stream URL may be dispatched
    static constexpr std::int64_t kLiveExpiry = 3600;       // seconds a live signature is valid
    static constexpr const char* kLiveStreamCode = "qiro-live-1";
    // A film without album long enough for the play history to resume it, in every definition.
    static constexpr const char* kFilmVideo = "200020";
    static constexpr const char* kFilmName = "长夜航程";
    static constexpr const char* kFilmMedia = "film_160x90.mp4";
    static constexpr int kFilmSeconds = 1200;
    // The episodes of 春潮往事 and 青衫密码 (albums 100001 and 100004) last this long (drama_<size>.mp4 and its
    // HLS); 孤城传奇 and 烟火之歌 (100002, 100003) stay on the 3-second clip, for tests that play to the end.
    static constexpr int kDramaSeconds = 90;
    // The long album's episodes (100005) stream this media of this length.
    static constexpr const char* kEpisodeMedia = "episode_160x90.mp4";
    static constexpr int kEpisodeSeconds = 1800;
    // A series whose details say 30-minute episodes that stream the 3-second clip.
    static constexpr const char* kWrongLengthAlbum = "100006";
    static constexpr int kWrongLengthFirstVideo = 306001;
    static constexpr int kWrongLengthEpisodes = 6;

    // Adds the routes to `service`, the cloud play record's (CloudRoutes) and the
    // statistics collector (StatisticsCollector) with them. The salts are those of the
    // client's configuration; `cloudTickets` tells the cloud record whose login tickets are valid, and
    // `cloudRecordFile` is where it keeps its records (none: in memory).
    static void install(DemoService& service, Salts salts, CloudRoutes::Tickets cloudTickets = {},
                        std::string cloudRecordFile = {});

    // The catalogue's title of an album, or of a video when `pid` names no album; "" for neither.
    static std::string catalogueTitle(std::string_view pid, std::string_view vid);

    // The live address a signed live play starts from (play status 6), and the plain live playlist (status 1).
    static std::string signedLiveAddress(const std::string& baseURL);
    static std::string liveStreamURL(const std::string& baseURL);
};

} // namespace demo
