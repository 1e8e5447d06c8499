#pragma once

// The cloud play record of the demo service, one record per user and album, kept in memory for the service's
// life, or in a file that outlives it (as the service's own records outlive a restart). Installed by
// PlayRoutes::install; it answers only "mod=minfo ctl=cloud" requests of the API paths.
//
//   act=import (POST uid, sso_tk, data: JSON list of records)   stores each record under its "pid"
//   act=get uid sso_tk page pagesize                             body {"items": [...], "total"}, newest first
//   act=add cid pid vid uid from htime sso_tk                    stores one record
//   act=del pid vid uid flush idstr backdata sso_tk              flush=1 clears; idstr "(vid:V,pid:P,...)"
//                                                                removes those; else the record of pid
//   act=search pids vids sso_tk                                  body {"pid": {album: record}, "vid": {video:
//                                                                record}} of the user who last sent that token
//                                                                with one of the requests above (an unknown
//                                                                token answers status 5)
// A blank uid or token answers status 5, and so does, where the service holds login tickets, a token that is not
// a valid ticket of the uid sent (of any user, for search). Each record stored takes its title from the catalogue and,
// without a time from the client, the time it was stored ("utime"), as the service's records have them. Users that fail
// on purpose:
//   kRefusingUser  every cloud request answers status 3 (refused), nothing stored
//   kExpiredUser   every cloud request answers status 5 (token expired)
//   kDroppingUser  the second import request is read and then dropped: the connection closes without an
//                  answer and nothing of it is stored
//
// Threads: any; the handlers run on the service's worker threads.

#include "demo/src/DemoService.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace demo {

class CloudRoutes {
public:
    static constexpr const char* kRefusingUser = "7101";
    static constexpr const char* kExpiredUser = "7105";
    static constexpr const char* kDroppingUser = "7107";

    struct Record {
        std::string pid, vid, cid, htime, utime, vtype, from, title;
    };
    // What the service holds: user id -> album id -> record.
    using Store = std::map<std::string, std::map<std::string, Record>>;

    // The uid of the valid login ticket `token`, none for any other token.
    using Tickets = std::function<std::optional<std::string>(const std::string& token)>;

    // The app keeps the records of its built-in demo service in this file of its library folder.
    static constexpr const char* kAppRecordFile = "demo-cloud-records.json";

    // Adds the routes to `service`; with `tickets`, only a valid ticket's user is answered. With `recordFile`,
    // the records found there are taken now, and the file is written whole after every change (user-only
    // access; a damaged file only loses the records).
    static void install(DemoService& service, Tickets tickets = {}, std::string recordFile = {});
    // A copy of the records held for the service whose routes were installed last.
    static Store snapshot();
};

} // namespace demo
