#pragma once

// Live TV of the demo service: a dozen channels, their programme bills and their endless streams.
//
//   <api> mod=minfo ctl=livechannel act=index            the channel list {"data": [channel...]}
//   <api> mod=minfo ctl=liveepg act=index c=<code> d=<day>  the bill of one day ("yyyy-MM-dd"; blank: today):
//                                                        48 half-hour programmes from midnight, the one on air
//                                                        marked; an unknown channel answers status 3
//   <api> mod=minfo ctl=livechannel act=channelInfo c=<code>  {"channel": <fresh record>, "program": {...}}
//   <api> mod=mob ctl=booklive act=open|close dev_id=<device>  status 1 (booking pushes on or off)
//   GET /live/dispatch/<stream>?ch=<code>&tm=<t>&format=1&expect=3&key=<md5 of "stream,tm,<live salt>">
//        {"nodelist": [{"location": ...}, {"location": ...}]}: two nodes of the stream; 403 for a wrong key,
//        424 for a tm older than kKeyValidity
//   GET /live/stream/<stream>/index.m3u8                 a live playlist without end: the newest segments of a
//                                                        20-second loop, numbered by the wall clock, so it never
//                                                        ends; the dead channel's stream answers 404
//
// A channel record carries "tm", the service time it was issued at, which signs its address. The service's time
// for bills, records and signatures is the main loop's clock (ns::clock), so an in-process service follows a
// manual clock; the stream playlists follow the system clock, at which players fetch them.
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <string>

namespace demo {

class LiveRoutes {
public:
    static constexpr int kChannelCount = 12;
    static constexpr const char* kFirstChannelCode = "ZJTV1";
    static constexpr const char* kDeadChannelCode = "ZJTV12";       // its stream is off the air
    static constexpr const char* kAlternativeChannelCode = "ZJTV3"; // plays its alternative stream only
    static constexpr double kSegmentSeconds = 2;
    static constexpr int kLoopSegments = 10;
    static constexpr int kPlaylistSegments = 5;
    static constexpr int kProgrammeMinutes = 30;
    static constexpr long long kKeyValidity = 3 * 3600;

    static void install(DemoService& service, std::string liveSalt);

    // The channel's stream id, "" for an unknown code.
    static std::string streamIdOf(const std::string& code);
    // The title of the programme of `channelIndex` that starts at slot `slot` (0 = midnight) of a day.
    static std::string programmeName(int channelIndex, int slot);
    // The playlist text of a stream at wall time `now` (seconds since 1970), its segments under `mediaBase`.
    static std::string playlistAt(double now, const std::string& mediaBase);
};

} // namespace demo
