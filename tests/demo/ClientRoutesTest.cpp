// The routes the client talks to, as both the standalone service and the app's in-process service install them:
// the module fixtures would answer every request of the dynamic API path, so the play, search and follow-push
// routes must still answer their own requests before them.

#include "demo/src/ClientRoutes.h"

#include "demo/src/BootRoutes.h"
#include "demo/src/CloudRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "demo/src/SeriesRoutes.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/URL.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The body of the demo's answer to a password login ("" without one), signed with the login salt "login".
std::string logIn(httplib::Client& client, const std::string& name, const std::string& password) {
    auto res = client.Post("/android/dynamic.php?mod=passport&ctl=index&act=newLogin",
                           httplib::Params{{"loginname", name},
                                           {"password", password},
                                           {"devid", "tablet"},
                                           {"version", "1"},
                                           {"sign", ns::md5Hex("1" + name + password + "tablet" + "login")}});
    return res ? res->body : std::string();
}

// The login ticket of that answer.
std::string ticketOf(const std::string& body) {
    return ns::JSONSerialization::parse(body).value_or(ns::Value()).value("bean").text("tv_token");
}

TEST(ClientRoutesTest, EachRequestReachesTheRouteThatOwnsIt) {
    demo::DemoService service;
    // A resolver that names a module with a fixture for every request, as if each were the launch check.
    auto push = demo::installClientRoutes(service, [](const std::string&) { return 58; },
                                          {"stream-salt", "live-salt", "voucher-word"});
    ASSERT_TRUE(push);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);

    struct Case {
        const char* path;
        int status;
        const char* bodyHas;
    } cases[] = {
        {"/android/dynamic.php?mod=minfo&ctl=apistatus&act=index", 200, "\"apistatus\""},                     // fixture
        {"/android/dynamic.php?mod=mob&ctl=timeexpirestamp", 200, "expiretime"},                              // play
        {"/android/dynamic.php?mod=minfo&ctl=bookalbum&act=add&devid=tablet&id=100001", 200, "\"status\":1"}, // push
        {"/android/dynamic.php?mod=minfo&ctl=bookalbum&act=open&devid=tablet", 200, "\"status\":1"},          // push
        {"/android/dynamic.php?mod=mob&ctl=searchmix&act=index&wd=%E6%98%9F%E6%B2%B3&pn=1&ps=30", 200,
         "\"album_list\""},                           // search
        {"/posters/drama.png?w=20&h=30", 200, "PNG"}, // the catalogue's posters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = client.Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_NE(res->body.find(c.bodyHas), std::string::npos) << res->body.substr(0, 200);
    }
    EXPECT_EQ(push->albums("tablet"), std::set<std::string>{"100001"});
    EXPECT_TRUE(push->pushesOn("tablet"));
}

// A shortened preview changes the configuration's preview length alone: the upgrade check on the same endpoint and
// the routes installed before it answer as they did.
TEST(ClientRoutesTest, AShortenedPreviewNamesItsLengthInTheConfigurationOnly) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 58; },
                              {"stream-salt", "live-salt", "voucher-word"});
    demo::BootRoutes::installPreviewLength(service, 7);
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    const auto freetime = [&](const char* path) {
        auto res = client.Get(path);
        EXPECT_TRUE(res && res->status == 200);
        auto json = ns::JSONSerialization::parse(res ? res->body : "");
        EXPECT_TRUE(json && json->value("header").text("status") == "1");
        return json ? json->value("body").value("freetime").text("time") : "";
    };
    EXPECT_EQ(freetime("/android/dynamic.php?mod=minfo&ctl=apistatus&act=index&osversion=12&devid=d"), "7");
    EXPECT_EQ(freetime("/android/dynamic.php?mod=minfo&ctl=apistatus&act=index"), "360");
    auto play = client.Get("/android/dynamic.php?mod=mob&ctl=timeexpirestamp");
    ASSERT_TRUE(play);
    EXPECT_NE(play->body.find("expiretime"), std::string::npos);
}

} // namespace

namespace {

// What the built-in demo keeps in the app's data folder: a service started again on the same folder still knows a
// ticket issued before its restart ("下次自动登录") and the cloud play records sent before it (the app deletes
// its own row once a record is uploaded, so a record the service forgot is lost), and after a second restart too.
// Both files are the user's alone; a damaged file only loses what it held.
TEST(ClientRoutesTest, TicketsAndCloudRecordsKeptInTheFolderOutliveRestarts) {
    const std::string folder = testing::TempDir() + "qiro-kept-" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string tickets = folder + "/" + demo::AccountRoutes::kAppTicketFile;
    const std::string records = folder + "/" + demo::CloudRoutes::kAppRecordFile;
    const std::string uid = demo::AccountRoutes::kPlainUserId;
    const std::string film = demo::PlayRoutes::kFilmVideo;
    struct Running {
        demo::DemoService service;
        std::unique_ptr<httplib::Client> client;
        std::string get(const std::string& path) {
            auto res = client->Get(path);
            return res ? res->body : std::string("(no answer)");
        }
        std::string checkTicket(const std::string& token) {
            return get("/android/dynamic.php?mod=passport&ctl=index&act=clientCheckTicket&tk=" + token);
        }
        ns::Value cloud(const std::string& query) {
            return ns::JSONSerialization::parse(get("/android/dynamic.php?mod=minfo&ctl=cloud&" + query))
                .value_or(ns::Value());
        }
    };
    const auto started = [&](Running& running) {
        demo::installClientRoutes(
            running.service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"}, {}, folder);
        if (!running.service.start()) {
            return false;
        }
        running.client = std::make_unique<httplib::Client>("127.0.0.1", running.service.port());
        running.client->set_read_timeout(10, 0);
        return true;
    };
    // The titles of the user's records, newest first.
    const auto titles = [&](Running& running, const std::string& token) {
        std::vector<std::string> found;
        const ns::Value answer = running.cloud("act=get&uid=" + uid + "&page=1&pagesize=200&sso_tk=" + token);
        const ns::Value items = answer.value("body").value("items");
        for (const ns::Value& item : items) {
            found.push_back(item.text("title") + " @" + item.text("htime"));
        }
        return found;
    };
    const std::vector<std::string> watched{std::string(demo::PlayRoutes::kFilmName) + " @61"};
    std::string token;
    {
        Running running;
        ASSERT_TRUE(started(running));
        token = ticketOf(
            logIn(*running.client, demo::AccountRoutes::kPlainUserEmail, demo::AccountRoutes::kPlainUserPassword));
        ASSERT_FALSE(token.empty());
        EXPECT_EQ(running.checkTicket(token), "{\"status\":1}");
        EXPECT_EQ(running
                      .cloud("act=add&cid=1&pid=" + film + "&vid=" + film + "&uid=" + uid +
                             "&vtype=1&from=3&htime=61&sso_tk=" + token)
                      .value("header")
                      .text("status"),
                  "1");
    }
    for (const std::string& file : {tickets, records}) {
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
    }
    for (int restart = 1; restart <= 2; ++restart) {
        SCOPED_TRACE("restart " + std::to_string(restart));
        Running running;
        ASSERT_TRUE(started(running));
        EXPECT_EQ(running.checkTicket(token), "{\"status\":1}");
        EXPECT_EQ(running.checkTicket("not-issued"), "{\"status\":0}");
        EXPECT_EQ(titles(running, token), watched);
        const ns::Value found = running.cloud("act=search&pids=" + film + "&vids=&sso_tk=" + token);
        EXPECT_EQ(found.value("body").value("pid").value(film).text("htime"), "61");
    }
    // A deletion is kept as well.
    {
        Running running;
        ASSERT_TRUE(started(running));
        EXPECT_EQ(
            running.cloud("act=del&pid=" + film + "&uid=" + uid + "&sso_tk=" + token).value("header").text("status"),
            "1");
    }
    {
        Running running;
        ASSERT_TRUE(started(running));
        EXPECT_TRUE(titles(running, token).empty());
    }
    // Torn files: the tickets and the records are lost, the service answers as a new one.
    std::ofstream(tickets) << "{\"" << token << "\": ";
    std::ofstream(records) << "{\"" << uid << "\": {\"" << film << "\": {\"pid\"";
    {
        Running running;
        ASSERT_TRUE(started(running));
        EXPECT_EQ(running.checkTicket(token), "{\"status\":0}");
        const std::string fresh = ticketOf(
            logIn(*running.client, demo::AccountRoutes::kPlainUserEmail, demo::AccountRoutes::kPlainUserPassword));
        EXPECT_TRUE(titles(running, fresh).empty());
    }
    std::filesystem::remove_all(folder);
}

// The cloud play record as the service keeps it: a record the client adds without title or time is answered with
// the catalogue's title and the time it was stored.
TEST(ClientRoutesTest, CloudRecordsAnswerTheCataloguesTitles) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"});
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    const std::string body =
        logIn(client, demo::AccountRoutes::kPlainUserEmail, demo::AccountRoutes::kPlainUserPassword);
    const std::string token = ticketOf(body);
    ASSERT_FALSE(token.empty()) << body;
    const std::string uid = demo::AccountRoutes::kPlainUserId;
    const auto cloud = [&](const std::string& query) {
        auto answer = client.Get("/android/dynamic.php?mod=minfo&ctl=cloud&" + query);
        return answer ? ns::JSONSerialization::parse(answer->body).value_or(ns::Value()) : ns::Value();
    };
    const std::string film =
        std::string("pid=") + demo::PlayRoutes::kFilmVideo + "&vid=" + demo::PlayRoutes::kFilmVideo;

    struct Case {
        std::string query;
        const char* status;
    } cases[] = {
        {"act=add&cid=1&" + film + "&uid=" + uid + "&vtype=1&from=3&htime=61&sso_tk=" + token, "1"},
        {"act=search&pids=&vids=" + std::string(demo::PlayRoutes::kFilmVideo) + "&sso_tk=" + token, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(cloud(c.query).value("header").text("status"), c.status);
    }
    const ns::Value records = cloud("act=get&uid=" + uid + "&page=1&pagesize=200&sso_tk=" + token);
    ASSERT_EQ(records.value("header").text("status"), "1");
    const ns::Value items = records.value("body").value("items");
    ASSERT_EQ(items.count(), 1u);
    EXPECT_EQ(items.at(0).text("title"), demo::PlayRoutes::kFilmName);
    EXPECT_EQ(items.at(0).text("htime"), "61");
    const auto stored = std::atoll(items.at(0).text("utime").c_str());
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_GT(stored, now - 600);
    EXPECT_LE(stored, now + 1);
}

// The cloud play record answers a user's ticket only: a token the accounts never issued, or another user's
// ticket, reads and writes nothing and gets the service's status 5, so nobody on the machine reads what a user
// watched through the loopback port.
TEST(ClientRoutesTest, CloudRecordsAnswerOnlyTheTicketsOwnUser) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"});
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    const std::string own =
        ticketOf(logIn(client, demo::AccountRoutes::kPlainUserEmail, demo::AccountRoutes::kPlainUserPassword));
    const std::string other =
        ticketOf(logIn(client, demo::AccountRoutes::kMemberEmail, demo::AccountRoutes::kMemberPassword));
    ASSERT_FALSE(own.empty());
    ASSERT_FALSE(other.empty());
    const std::string uid = std::string("&uid=") + demo::AccountRoutes::kPlainUserId;
    const std::string film = std::string(demo::PlayRoutes::kFilmVideo);
    const auto cloud = [&](const std::string& query) {
        auto answer = client.Get("/android/dynamic.php?mod=minfo&ctl=cloud&" + query);
        return answer ? ns::JSONSerialization::parse(answer->body).value_or(ns::Value()) : ns::Value();
    };
    const std::string add = "act=add&cid=1&pid=" + film + "&vid=" + film + uid + "&vtype=1&from=3&htime=61&sso_tk=";
    const std::string search = "act=search&pids=&vids=" + film + "&sso_tk=";

    struct Case {
        std::string query;
        const char* status;
        int records; // the records (get) or the videos found (search) answered; -1: no body to count
    } cases[] = {
        {add + "not-issued", "5", -1},
        {add + other, "5", -1},
        {add + own, "1", -1},
        {"act=get" + uid + "&page=1&pagesize=200&sso_tk=not-issued", "5", -1},
        {"act=get" + uid + "&page=1&pagesize=200&sso_tk=" + other, "5", -1},
        {std::string("act=get&uid=") + demo::AccountRoutes::kMemberId + "&page=1&pagesize=200&sso_tk=" + other, "1", 0},
        {search + "not-issued", "5", -1},
        {search + other, "1", 0},
        {"act=del&flush=1" + uid + "&sso_tk=" + other, "5", -1},
        {"act=del&flush=1" + uid + "&sso_tk=not-issued", "5", -1},
        {search + own, "1", 1},
        {"act=get" + uid + "&page=1&pagesize=200&sso_tk=" + own, "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const ns::Value answer = cloud(c.query);
        EXPECT_EQ(answer.value("header").text("status"), c.status);
        if (c.records >= 0) {
            const ns::Value body = answer.value("body");
            const ns::Value counted = body.value("items").isArray() ? body.value("items") : body.value("vid");
            EXPECT_EQ(static_cast<int>(counted.count()), c.records);
        }
    }
}

// Every picture the demo answers with shows a title, never an id: the albums', the videos', the series', the
// membership films', the live channels' and the users' own.
TEST(ClientRoutesTest, EveryPictureNamesItsTitle) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"});
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    const std::string login = logIn(client, demo::AccountRoutes::kMemberEmail, demo::AccountRoutes::kMemberPassword);
    ASSERT_FALSE(ticketOf(login).empty()) << login;
    struct Case {
        std::string answer;
        std::vector<std::string> titles; // each must be shown by one of the answer's pictures
    } cases[] = {
        {"mod=mob&ctl=album&id=100005", {"长河岁月"}},
        {"mod=mob&ctl=albumvlist&id=100005&vid=&b=1", {"长河岁月", "长河岁月 第1集"}},
        {std::string("mod=mob&ctl=video&id=") + demo::PlayRoutes::kFilmVideo, {demo::PlayRoutes::kFilmName}},
        {std::string("mod=mob&ctl=albumvlist&act=detail&id=") + demo::SeriesRoutes::kSeriesAlbum + "&vid=&b=1",
         {demo::SeriesRoutes::kSeriesName}},
        {"mod=mob&ctl=channelindexvip", {"会员剧场", "长河", demo::PlayRoutes::kFilmName}},
        {"mod=minfo&ctl=livechannel&act=index", {}},
    };
    const auto titlesOf = [](const std::string& body) {
        std::vector<std::string> titles;
        for (std::size_t at = body.find("/posters/"); at != std::string::npos; at = body.find("/posters/", at + 1)) {
            const std::string url = body.substr(at, body.find_first_of("\",\"", at) - at);
            const auto parsed = ns::URL::parse("http://h" + url);
            titles.push_back(parsed ? parsed->queryValue("title").value_or("") : "");
        }
        return titles;
    };
    const auto isId = [](const std::string& title) {
        return title.empty() || title.find_first_not_of("av0123456789-_") == std::string::npos ||
               title.rfind("avatar", 0) == 0;
    };
    std::vector<std::pair<std::string, std::string>> bodies;
    for (const Case& c : cases) {
        auto res = client.Get("/android/dynamic.php?" + c.answer);
        ASSERT_TRUE(res) << c.answer;
        bodies.emplace_back(c.answer, res->body);
    }
    bodies.emplace_back("login", login);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto& [answer, body] = bodies[i];
        SCOPED_TRACE(answer);
        const std::vector<std::string> titles = titlesOf(body);
        ASSERT_FALSE(titles.empty()) << body.substr(0, 300);
        for (const std::string& title : titles) {
            EXPECT_FALSE(isId(title)) << "a picture shows \"" << title << "\"";
        }
        for (const std::string& wanted :
             i < std::size(cases) ? cases[i].titles : std::vector<std::string>{"悦映达人"}) {
            EXPECT_NE(std::find(titles.begin(), titles.end(), wanted), titles.end()) << wanted;
        }
    }
}

} // namespace

namespace {

// The demo's ads as a user meets them: each slot's pictures show the title it advertises, and a click opens the
// service's own page of that title (in Chinese, under the catalogue's title), never a fixture's raw JSON.
TEST(ClientRoutesTest, EveryAdShowsTheTitleItAdvertisesAndOpensItsPage) {
    demo::DemoService service;
    demo::installClientRoutes(service, [](const std::string&) { return 0; }, {"s", "l", "v", "f", "u", "login"});
    ASSERT_TRUE(service.start());
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(10, 0);
    // Every address of `kind` in an answer ("/posters/" or "/ads/landing/"), as far as the JSON text ends it.
    const auto addresses = [](const std::string& body, const std::string& kind) {
        std::vector<std::string> found;
        for (std::size_t at = body.find(kind); at != std::string::npos; at = body.find(kind, at + 1)) {
            found.push_back(body.substr(at, body.find_first_of("\"\\,", at) - at));
        }
        return found;
    };
    struct Case {
        const char* slot;
        const char* title;
    } cases[] = {
        {"ct=2,3", "烟火之歌"},       {"ct=6", "春潮往事"},         {"ct=0&zot=254", "青衫密码"},
        {"ct=0&zot=256", "春潮往事"}, {"ct=0&zot=255", "孤城传奇"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        auto answer = client.Get(std::string("/zot/s?") + c.slot);
        ASSERT_TRUE(answer);
        const std::string quoted = std::string("《") + c.title + "》";
        const auto pictures = addresses(answer->body, "/posters/");
        ASSERT_FALSE(pictures.empty());
        for (const std::string& picture : pictures) {
            const auto url = ns::URL::parse("http://h" + picture);
            ASSERT_TRUE(url) << picture;
            EXPECT_NE(url->queryValue("title").value_or("").find(quoted), std::string::npos) << picture;
        }
        const auto pages = addresses(answer->body, "/ads/landing/");
        ASSERT_FALSE(pages.empty()) << answer->body;
        EXPECT_EQ(answer->body.find("/fixtures/"), std::string::npos);
        for (const std::string& page : pages) {
            auto landing = client.Get(page);
            ASSERT_TRUE(landing) << page;
            EXPECT_EQ(landing->status, 200) << page;
            EXPECT_EQ(landing->get_header_value("Content-Type"), "text/html; charset=utf-8");
            EXPECT_NE(landing->body.find("<title>" + quoted), std::string::npos) << landing->body;
            EXPECT_NE(landing->body.find("<h1>" + quoted), std::string::npos) << landing->body;
        }
    }
    auto gone = client.Get("/ads/landing/999999.html");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);
    EXPECT_NE(gone->body.find("页面不存在"), std::string::npos);
}

} // namespace
