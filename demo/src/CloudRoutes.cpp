/*
 * Answers cloud play record requests from one mutex-guarded store shared by the route handler and
 * the snapshot. A request first has its user settled, from the uid it sends or, for a search, from
 * its token alone; then the action reads or changes that user's records. Import and add fill in
 * title and time before storing, and changes are written to the kept file before the answer goes
 * out. Installing loads that file before adding the route, so the first request already sees the
 * old records.
 */
#include "demo/src/CloudRoutes.h"

#include "demo/src/DemoAnswers.h"
#include "demo/src/KeptFile.h"
#include "demo/src/LastInstalled.h"
#include "demo/src/PlayRoutes.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace demo {

namespace {

// The mutex guards the store, the import counts and the token map. The tickets and the file path
// are set before the route is added and not changed afterwards, so they may be read without it.
// Only the store reaches the file: import counts and token owners start empty after a restart.
struct State {
    std::mutex mutex;
    CloudRoutes::Store store;
    std::map<std::string, int> imports;       // per user
    std::map<std::string, std::string> users; // login token -> the user who sent it last
    CloudRoutes::Tickets tickets;             // none: every token is taken
    std::string file;                         // "": kept in memory only
};

using Last = LastInstalled<State>;

std::string field(const Request& request, const std::string& name) {
    return requestField(request, name);
}

void answer(Response& response, const std::string& status, const ns::Value& body = ns::Value::emptyDictionary()) {
    const ns::Value envelope =
        ns::Value::dictionaryOf({{"header", ns::Value::dictionaryOf({{"status", status}})}, {"body", body}});
    // If the envelope cannot be written as JSON, the client gets an empty object, without a
    // status.
    response.setJSON(ns::JSONSerialization::write(envelope).value_or("{}"));
}

// Takes a number as its text, so a pid sent as 12 or as "12" gives the same key; other kinds of
// value become "".
CloudRoutes::Record recordOf(const ns::Value& item) {
    auto textOf = [&item](const char* key) {
        const ns::Value v = item.value(key);
        return v.isText() ? v.text() : (v.isNumber() ? v.description() : std::string());
    };
    // Filled by position: the order must match the declaration of Record, or fields swap silently
    // as they are all strings.
    return {textOf("pid"),   textOf("vid"),   textOf("cid"),  textOf("htime"),
            textOf("utime"), textOf("vtype"), textOf("from"), textOf("title")};
}

std::string nowSeconds() {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}

// As the service keeps a record: titled from the catalogue (the client's adds carry no title) and dated when stored
// unless the client sent the time of the play.
CloudRoutes::Record catalogued(CloudRoutes::Record record) {
    if (std::string title = PlayRoutes::catalogueTitle(record.pid, record.vid); !title.empty()) {
        record.title = std::move(title);
    }
    // Blank or non-numeric text converts to 0 and so counts as no time; a positive time from an
    // import is kept as sent.
    if (std::atoll(record.utime.c_str()) <= 0) {
        record.utime = nowSeconds();
    }
    return record;
}

// One shape serves both the answers and the kept file, so a key renamed here must be renamed in
// recordOf too, or kept records lose that field on loading. The last two entries are constants and
// are not read back.
ns::Value itemOf(const CloudRoutes::Record& record) {
    return ns::Value::dictionaryOf({{"pid", record.pid},
                                    {"vid", record.vid},
                                    {"cid", record.cid},
                                    {"htime", record.htime},
                                    {"utime", record.utime},
                                    {"vtype", record.vtype},
                                    {"from", record.from},
                                    {"title", record.title},
                                    {"nvid", ""},
                                    {"isend", "0"}});
}

// The whole store into its file; mutex held. A write that fails leaves the file as it was, and says so.
void keep(const State& state) {
    if (state.file.empty()) {
        return;
    }
    ns::Value users = ns::Value::emptyDictionary();
    // Nested as user id, then album id, then record, which is the layout takeKept expects.
    for (const auto& [uid, records] : state.store) {
        ns::Value albums = ns::Value::emptyDictionary();
        for (const auto& [pid, record] : records) {
            albums.set(pid, itemOf(record));
        }
        users.set(uid, albums);
    }
    if (std::string error; !writeKeptFile(state.file, users, &error)) {
        ns::log::warning("demo: cannot keep the cloud play records in " + state.file + " (" + error + ")");
    }
}

// Runs before the route exists, hence no lock. Records go in as they were kept, without passing
// through catalogued again, so their times and titles survive a restart.
void takeKept(State& state) {
    const auto kept = readKeptFile(state.file);
    if (!kept || !kept->isDictionary()) {
        return; // none yet, or a damaged file: the records start again
    }
    for (const auto& [uid, albums] : kept->entries()) {
        if (uid.empty() || !albums.isDictionary()) {
            continue;
        }
        for (const auto& [pid, item] : albums.entries()) {
            // The album key must agree with the pid inside the record; an entry where they differ
            // is skipped, and the rest still load.
            if (CloudRoutes::Record record = recordOf(item); !pid.empty() && record.pid == pid) {
                state.store[uid][pid] = std::move(record);
            }
        }
    }
}

// The records of the albums in "pids" (under "pid", by album) and of the videos in "vids" (under "vid", by
// video), both lists comma-separated, of the user the token belongs to.
void search(State& state, const Request& request, Response& response) {
    const std::string token = field(request, "sso_tk");
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string uid;
    // With tickets the token's owner comes from them alone; the map of tokens seen in earlier
    // requests is used only when there are none. The ticket lookup runs under the mutex here, so
    // it must not call back into snapshot, which takes the same lock.
    if (state.tickets) {
        uid = state.tickets(token).value_or("");
    } else if (const auto user = state.users.find(token); user != state.users.end()) {
        uid = user->second;
    }
    if (token.empty() || uid.empty() || uid == CloudRoutes::kExpiredUser) {
        answer(response, "5");
        return;
    }
    if (uid == CloudRoutes::kRefusingUser) {
        answer(response, "3");
        return;
    }
    const auto& records = state.store[uid];
    ns::Value byAlbum = ns::Value::emptyDictionary(), byVideo = ns::Value::emptyDictionary();
    for (const std::string& pid : ns::split(field(request, "pids"), ",")) {
        if (auto it = records.find(pid); !pid.empty() && it != records.end()) {
            byAlbum.set(pid, itemOf(it->second));
        }
    }
    for (const std::string& vid : ns::split(field(request, "vids"), ",")) {
        for (const auto& [pid, record] : records) {
            // A record may have a blank vid, so without the first test an empty list element would
            // match it. The store is keyed by album, hence the walk through the user's records for
            // each video.
            if (!vid.empty() && record.vid == vid) {
                byVideo.set(vid, itemOf(record));
            }
        }
    }
    answer(response, "1", ns::Value::dictionaryOf({{"pid", byAlbum}, {"vid", byVideo}}));
}

void handle(State& state, const Request& request, Response& response) {
    const std::string act = field(request, "act");
    if (act == "search") {
        // Must stay ahead of the lock below: search takes the same non-recursive mutex itself. It
        // also needs no uid, which the checks that follow insist on.
        search(state, request, response);
        return;
    }
    const std::string uid = field(request, "uid");
    const std::string token = field(request, "sso_tk");
    // Another user's ticket reads and writes nobody's record: only the ticket's own user is answered.
    if (uid.empty() || token.empty() || uid == CloudRoutes::kExpiredUser ||
        (state.tickets && state.tickets(token) != uid)) {
        answer(response, "5");
        return;
    }
    if (uid == CloudRoutes::kRefusingUser) {
        answer(response, "3");
        return;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    // Lets a later search find the user by token when there are no tickets. A token sent again
    // with another uid moves to that uid.
    state.users[token] = uid;
    auto& records = state.store[uid];
    if (act == "import") {
        // Counted before the data is parsed, so a malformed import also uses up a round. For the
        // dropping user round 1 is stored, round 2 ends without an answer, and round 3 is handled
        // normally.
        const int round = ++state.imports[uid];
        if (uid == CloudRoutes::kDroppingUser && round == 2) {
            // Headers promise a body that never comes: the client sees the connection drop.
            response.setStream(64, [](std::uint64_t, std::size_t) { return std::string(); });
            return;
        }
        const auto data = ns::JSONSerialization::parse(field(request, "data"));
        if (!data || !data->isArray()) {
            answer(response, "3");
            return;
        }
        for (const ns::Value& item : *data) {
            CloudRoutes::Record record = recordOf(item);
            // Items without a pid are skipped and the import still answers "1". When a pid occurs
            // twice, the later item replaces the earlier one.
            if (!record.pid.empty()) {
                records[record.pid] = catalogued(record);
            }
        }
        keep(state);
        answer(response, "1");
    } else if (act == "get") {
        // Pointers into the map avoid copying the records; they stay valid because the mutex is
        // held until the answer is built.
        std::vector<const CloudRoutes::Record*> sorted;
        for (const auto& [pid, record] : records) {
            sorted.push_back(&record);
        }
        // Times are compared as numbers, since as text "999" would rank above "1000". Equal times
        // keep the map's album order.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](auto* a, auto* b) { return std::atoll(a->utime.c_str()) > std::atoll(b->utime.c_str()); });
        ns::Value items = ns::Value::emptyArray();
        // The list stops at 200 while the total still counts the rest: 250 records give 200 items
        // and a total of "250". The page asked for is not read.
        for (std::size_t i = 0; i < sorted.size() && i < 200; ++i) {
            items.append(itemOf(*sorted[i]));
        }
        answer(response, "1",
               ns::Value::dictionaryOf({{"items", items}, {"total", std::to_string(sorted.size())}, {"page", "1"}}));
    } else if (act == "add") {
        // The time is left blank even if the client sends one, so catalogued dates the record with
        // the moment of storing.
        CloudRoutes::Record record{field(request, "pid"),
                                   field(request, "vid"),
                                   field(request, "cid"),
                                   field(request, "htime"),
                                   "",
                                   field(request, "vtype"),
                                   field(request, "from"),
                                   ""};
        if (record.pid.empty()) {
            answer(response, "3");
            return;
        }
        records[record.pid] = catalogued(record);
        keep(state);
        answer(response, "1");
    } else if (act == "del") {
        const std::string idstr = field(request, "idstr");
        // The flush is tested first and wins over any ids sent along with it.
        if (field(request, "flush") == "1") {
            records.clear();
        } else if (!idstr.empty()) {
            // Strips the brackets, then splits: "(vid:5,pid:9)" becomes "vid:5" and "pid:9", and
            // album 9 is erased. Elements with the vid prefix are ignored because records are
            // keyed by album.
            for (const std::string& element : ns::split(idstr.substr(1, idstr.size() - 2), ",")) {
                if (ns::hasPrefix(element, "pid:")) {
                    records.erase(element.substr(4));
                }
            }
        } else {
            records.erase(field(request, "pid"));
        }
        keep(state);
        answer(response, "1");
    } else {
        answer(response, "3");
    }
}

} // namespace

void CloudRoutes::install(DemoService& service, Tickets tickets, std::string recordFile) {
    auto state = std::make_shared<State>();
    state->tickets = std::move(tickets);
    state->file = std::move(recordFile);
    takeKept(*state);
    // Makes this state the one snapshot reads, replacing that of an earlier install.
    Last::set(state);
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [state](const Request& request, Response& response) {
                         // Other modules share these paths, so a request that is not for the cloud
                         // record is passed on, untouched, to the remaining routes.
                         if (field(request, "mod") != "minfo" || field(request, "ctl") != "cloud") {
                             response.passOn = true;
                             return;
                         }
                         handle(*state, request, response);
                     });
}

CloudRoutes::Store CloudRoutes::snapshot() {
    std::shared_ptr<State> state = Last::get();
    if (!state) {
        return {};
    }
    // The copy is made under the lock, so the caller can read it while handlers go on changing the
    // store.
    std::lock_guard<std::mutex> lock(state->mutex);
    return state->store;
}

} // namespace demo
