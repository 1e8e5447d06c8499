// The cloud play record: upload, pull and merge, single submission and deletes of NQPlayHistoryCommand.

#include "Player/code/PlayProcess/History/NQCloudRecordModel.h"
#include "Player/code/PlayProcess/History/NQPlayHistoryCommand.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/NetworkReachability.h"
#include "Utility/NotificationNames.h"
#include "Utility/SettingManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/JSONSerialization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Strings.h"
#include "platform/sqlite/Database.h"
#include "service/NQDataModelEngine.h"
#include "service/NQHeaderModel.h"
#include "service/URLModule.h"

#include <cstdio>

namespace {

// Asked before each request, and again for each round of an upload, because the network or the
// login may have gone since the previous one.
bool cloudUsable() {
    return ::NetworkReachability::connectedToNetwork() && SettingManager::isUserLogin();
}

// A "token expired" answer ends the login it was sent with; a user who logged in since keeps the new login.
void endLoginIfStill(const std::string& token) {
    if (SettingManager::userCenterTVToken() == token) {
        SettingManager::resetUserInfo();
    }
}

// An empty block is allowed, so callers that don't wait for the end may pass none.
void call(const NQPlayHistoryCommand::FinishBlock& finish) {
    if (finish) {
        finish();
    }
}

// The status of an answer's "header"; 0 when it has none.
int statusOf(const ns::Value& answer) {
    auto header = NQJSONModel::modelWithJSON<NQHeaderModel>(answer.dict("header"));
    return header ? header->status() : 0;
}

// Request fields have no notion of an unset text, so an absent one is sent as an empty string.
std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

std::string secondsText(const std::optional<ns::Date>& time) {
    if (!time) {
        return "";
    }
    char buffer[64];
    // "%.f" prints no decimals and rounds to the nearest second: 1700000000.6 becomes
    // "1700000001". A row without a time has already returned an empty text.
    std::snprintf(buffer, sizeof buffer, "%.f", time->timeIntervalSince1970());
    return buffer;
}

ns::Value uploadRecord(const NQPlayHistoryCommand& row, const std::string& uid) {
    // Numbers are turned into text as well, so the record holds nothing but strings. htime is the
    // play position and utime the moment it was saved.
    return ns::Value::dictionaryOf({{"uid", uid},
                                    {"vid", text(row.vid)},
                                    {"cid", text(row.cid)},
                                    {"pid", text(row.movie_id)},
                                    {"nvid", ""},
                                    {"vtype", text(row.vtype)},
                                    {"htime", std::to_string(row.offset)},
                                    {"from", "3"},
                                    {"utime", secondsText(row.updateTime)}});
}

// One round of the batch upload; `roundsLeft` bounds the rounds by the rows present when the upload started.
void uploadRound(NQPlayHistoryCommand::FinishBlock finish, int roundsLeft) {
    if (!cloudUsable() || roundsLeft < 1) {
        call(finish);
        return;
    }
    // Rows that were uploaded are deleted below, so asking for the most recent ones again in the
    // next round yields the batch behind them. No offset has to be carried from round to round.
    const auto rows = NQPlayHistoryCommand::searchByRecentCount(NQPlayHistoryCommand::kCloudUploadBatch);
    if (rows.empty()) {
        call(finish);
        return;
    }
    // The user id and token are read once per round. The token is also captured by the answer
    // handler, so that an expiry is held against the login that sent this request.
    const std::string uid = SettingManager::alreadyLoginUserID();
    const std::string token = SettingManager::userCenterTVToken();
    ns::Value records = ns::Value::emptyArray();
    for (const auto& row : rows) {
        records.append(uploadRecord(*row, uid));
    }
    // The records travel as one JSON text inside the "data" form field, not as a nested structure;
    // if they can't be written, an empty list is sent.
    const ns::Value form = ns::Value::dictionaryOf(
        {{"uid", uid}, {"sso_tk", token}, {"data", ns::JSONSerialization::write(records).value_or("[]")}});
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCloudHistoryUpload, {}, "POST", form,
        [finish, rows, roundsLeft, token](const ns::Value& answer) {
            switch (statusOf(answer)) {
            case NQHeaderModel::kStatusSuccess: {
                // Only the rows as sent: a row rewritten while the request was out keeps its newer position.
                const auto database = SqlDBHelper::setUp();
                // One transaction around the batch, so its deletes are committed together instead
                // of one by one.
                database->beginTransaction();
                int deleted = 0;
                for (const auto& row : rows) {
                    deleted += NQPlayHistoryCommand::deleteIfUnchanged(*row) ? 1 : 0;
                }
                database->commit();
                // Stops when the table is empty or when no row of this batch went away. In the
                // second case the next round could pick the same rows and send them again;
                // roundsLeft bounds the remaining repeats.
                if (NQPlayHistoryCommand::countOfHistory() < 1 || deleted == 0) {
                    call(finish);
                } else {
                    uploadRound(finish, roundsLeft - 1);
                }
                return;
            }
            case NQHeaderModel::kStatusTokenExpired:
                endLoginIfStill(token);
                call(finish);
                return;
            default:
                return; // the rows stay for the next upload
            }
        },
        [finish](const std::optional<net::Error>&) { call(finish); });
}

void postOnMain(const char* name, ns::Value object = {}) {
    ns::NotificationCenter::shared()->post(name, nullptr, std::move(object));
}

// Sends one delete of the cloud record with the login's token and handles its answer; `clearing` tells the
// notification's object.
void sendDelete(const NQDataModelEngine::DynamicValues& values, const std::string& token, bool clearing) {
    // The values are matched by position, so the order must stay the same in all callers: pid,
    // vid, user id, clear-all flag, record list, record count, token. A caller leaves the places
    // it doesn't use as empty strings instead of dropping them.
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCloudHistoryDelete, values, "GET", ns::Value(),
        [clearing, token](const ns::Value& answer) {
            const int status = statusOf(answer);
            if (status == NQHeaderModel::kStatusTokenExpired) {
                endLoginIfStill(token);
            } else if (status == NQHeaderModel::kStatusSuccess) {
                // Posted only after a success, with "2" when the whole record was cleared and "1"
                // when chosen entries were deleted. Other answers and network errors post nothing.
                postOnMain(NQPlayHistoryCommand::kDelCloudRecordNotification, ns::Value(clearing ? "2" : "1"));
            }
        },
        [](const std::optional<net::Error>&) {});
}

// A number of the record as an int; one beyond an int stays at the nearest end instead of wrapping round.
int integerOf(const OptionalText& value) {
    return value ? ns::intValue(*value) : 0;
}

} // namespace

void NQPlayHistoryCommand::submitToCloudByRecentWithFinishBlock(FinishBlock finish) {
    const int rows = countOfHistory();
    // Rounds up, so a partly filled last batch gets its round: were the batch 20, 41 rows would
    // give (41 + 19) / 20 = 3. An empty table gives 0 rounds, and uploadRound then calls finish
    // without sending anything.
    uploadRound(std::move(finish), (rows + kCloudUploadBatch - 1) / kCloudUploadBatch);
}

void NQPlayHistoryCommand::updateDBWithCloudWithFinishBlock(FinishBlock finish) {
    const std::string uid = SettingManager::alreadyLoginUserID();
    const std::string token = SettingManager::userCenterTVToken();
    // The pull needs both the user id and the token in its address values, so a login lacking
    // either counts as unusable. Every branch of this method ends in finish, which lets a waiting
    // caller go on even when nothing was merged.
    if (!cloudUsable() || isBlankString(uid) || isBlankString(token)) {
        call(finish);
        return;
    }
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCloudHistoryPull, {uid, token}, false, "GET", ns::Value(),
        [finish](const ns::Value& body, const OptionalText&) {
            auto model = NQJSONModel::modelWithJSON<NQCloudRecordModel>(body);
            if (!model) {
                call(finish);
                return;
            }
            const auto database = SqlDBHelper::setUp();
            // The merge runs in one transaction. updateDB looks rows up by movie_id, which is the
            // record's pid here, so a pulled record overwrites the local row of the same movie
            // without comparing their times.
            database->beginTransaction();
            for (const auto& item : model->items) {
                if (item) {
                    localPlayHistoryFromCloudRecordItem(*item)->updateDB(); // a blank pid is refused
                }
            }
            database->commit();
            // Posted after the commit, so that observers which read the table again find the
            // merged rows.
            postOnMain(kRefreshLocalRecordNotification);
            postOnMain(kGetLocalPlayRecordNotification);
            call(finish);
        },
        [finish] { call(finish); }, [finish] { call(finish); },
        [finish, token] {
            // A logout may have started this merge.
            endLoginIfStill(token);
            // Called after the login check, so finish already sees the state that check left
            // behind.
            call(finish);
        },
        [finish](const std::optional<net::Error>&) { call(finish); });
}

void NQPlayHistoryCommand::sendLastPlayRecord(const std::string& movieId) {
    // Without a local row for the movie there is nothing to announce, and no notification goes
    // out.
    auto row = searchByMovieID(movieId);
    if (!row) {
        return;
    }
    // The row travels in the user info, under a key equal to the notification's own name;
    // observers must look it up by that name.
    ns::NotificationCenter::shared()->post(
        kLastPlayHistoryCommandNotification, nullptr, ns::Value(),
        ns::Value::dictionaryOf({{kLastPlayHistoryCommandNotification, ns::Value::object(row)}}));
}

void NQPlayHistoryCommand::submitToCloudWithMovieIDWithDeleteFlag(const std::string& movieId, bool deleteFlag) {
    // Comes before the network and login checks, so the last position is announced inside the app
    // even when nothing can be sent to the cloud.
    sendLastPlayRecord(movieId);
    if (!::NetworkReachability::connectedToNetwork() || isBlankString(movieId) || !SettingManager::isUserLogin()) {
        return;
    }
    // This copy is both what is sent and what the answer handler compares with the table, so it
    // must not be read again once the answer is in.
    auto row = searchByMovieID(movieId);
    if (!row) {
        return;
    }
    const std::string token = SettingManager::userCenterTVToken();
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kCloudHistorySubmit,
        {text(row->cid), movieId, text(row->vid), "", SettingManager::alreadyLoginUserID(), "3",
         std::to_string(row->offset), token},
        "GET", ns::Value(),
        [row, deleteFlag, token](const ns::Value& answer) {
            const int status = statusOf(answer);
            // A refused or expired submission keeps the position; a row rewritten meanwhile stays too.
            if (deleteFlag && status == NQHeaderModel::kStatusSuccess) {
                deleteIfUnchanged(*row);
            }
            // Posted for any answer, whatever its status, and after the possible delete. A network
            // error posts nothing.
            postOnMain(kRefreshCloudRecordNotification);
            if (status == NQHeaderModel::kStatusTokenExpired) {
                endLoginIfStill(token);
            }
        },
        [](const std::optional<net::Error>&) {});
}

void NQPlayHistoryCommand::deleteFromCloud(const std::vector<std::shared_ptr<NQCloudRecordItemModel>>& records) {
    if (!cloudUsable()) {
        return;
    }
    std::string list;
    int count = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) {
            // Null entries are left out of both the list and the count.
            continue;
        }
        // Two records give "(vid:v1,pid:p1,vid:v2,pid:p2)" with a count of "2"; the brackets are
        // added when the request is sent.
        list += "vid:" + text(records[i]->vid) + ",pid:" + text(records[i]->pid);
        if (i + 1 < records.size()) {
            list += ",";
        }
        ++count;
    }
    const std::string token = SettingManager::userCenterTVToken();
    sendDelete({"", "", SettingManager::alreadyLoginUserID(), "0", "(" + list + ")", std::to_string(count), token},
               token, false);
}

void NQPlayHistoryCommand::deleteFromCloudWithPidAndVid(const std::string& pid, const std::string& vid) {
    // One of the two ids is enough; with both blank the request would name no record, so it isn't
    // sent.
    if (!cloudUsable() || (isBlankString(pid) && isBlankString(vid))) {
        return;
    }
    const std::string token = SettingManager::userCenterTVToken();
    // A single record uses the pid and vid places with a count of "1" and leaves the list empty,
    // the reverse of deleteFromCloud.
    sendDelete({pid, vid, SettingManager::alreadyLoginUserID(), "0", "", "1", token}, token, false);
}

void NQPlayHistoryCommand::cleanFromCloud() {
    if (!cloudUsable()) {
        return;
    }
    const std::string token = SettingManager::userCenterTVToken();
    // Flag "1" asks for everything to be cleared, so ids, list and count stay empty.
    sendDelete({"", "", SettingManager::alreadyLoginUserID(), "1", "", "", token}, token, true);
}

std::shared_ptr<NQPlayHistoryCommand>
NQPlayHistoryCommand::localPlayHistoryFromCloudRecordItem(const NQCloudRecordItemModel& item) {
    auto row = std::make_shared<NQPlayHistoryCommand>();
    // The record's pid fills both fields: movie_id is the key under which updateDB finds the row,
    // and a blank one makes updateDB refuse it.
    row->movie_id = item.pid;
    row->pid = item.pid;
    row->nameCn = item.title;
    row->vnameCn = item.title;
    row->icon = item.img;
    row->vicon = item.img;
    row->cid = item.cid;
    row->vid = item.vid;
    // Equal ids give type 3, differing ids type 1. Absent ids are compared as empty texts, so a
    // record with neither also gets 3.
    row->type = text(item.pid) == text(item.vid) ? 3 : 1;
    row->at = 2;
    // A pulled record carries none of these. Setting them to empty text instead of leaving them
    // unset makes updateDB store "" and not NULL.
    for (OptionalText* blank :
         {&row->subTitle, &row->score, &row->releaseDate, &row->directory, &row->starring, &row->desc, &row->area,
          &row->subCategory, &row->playTv, &row->school, &row->vmid, &row->vtype}) {
        *blank = std::string();
    }
    // The record has a single episode number, which serves as both the episode and its order.
    row->vepisode = integerOf(item.nc);
    row->vporder = row->vepisode;
    row->pay = false;
    row->duration = integerOf(item.vtime);
    row->offset = integerOf(item.htime);
    // Read directly as a 64-bit number, not through integerOf, so seconds beyond 2147483647 aren't
    // held at the end of an int.
    row->updateTime = ns::Date::fromSecondsSince1970(static_cast<double>(NQJSONModel::integerOfText(item.utime)));
    return row;
}
