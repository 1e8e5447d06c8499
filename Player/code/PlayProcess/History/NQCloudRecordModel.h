#pragma once

// The models of the cloud play record: the pulled list (NQCloudRecordModel and its items) and one album's record
// as the detail page reads it from the cloud search answer (CloundPlayHistoryItem). Every field is optional.
//
// Threads: any thread, one model at a time.

#include "service/NQJSONModel.h"

#include <cstdint>
#include <memory>
#include <vector>

class NQPlayHistoryCommand;

class NQCloudRecordItemPicAll : public NQJSONModel {
public:
    OptionalText img_300_300; // "300*300"
    OptionalText img_120_90;  // "120*90"

protected:
    bool readJSON(Reader& reader) override;
};

class NQCloudRecordItemModel : public NQJSONModel {
public:
    // A record showing a local row in the cells of cloud records.
    static std::shared_ptr<NQCloudRecordItemModel> createFromLocalPlayHistory(const NQPlayHistoryCommand& row);

    OptionalText cid;
    OptionalText from; // 2 phone, 3 tablet, 4 TV
    OptionalText htime;
    OptionalText img;
    OptionalText isend;
    OptionalText nvid;
    OptionalText pid;
    OptionalText title;
    OptionalText utime;
    OptionalText vid;
    OptionalText vtime;
    OptionalText vtype;
    OptionalText nc;
    std::shared_ptr<NQCloudRecordItemPicAll> picAll;

protected:
    bool readJSON(Reader& reader) override;
};

class NQCloudRecordModel : public NQJSONModel {
public:
    std::vector<std::shared_ptr<NQCloudRecordItemModel>> items;
    OptionalText page;
    OptionalText pageSize;
    OptionalText stime;
    OptionalText total;

protected:
    bool readJSON(Reader& reader) override;
};

class CloundPlayHistoryItem : public NQJSONModel {
public:
    OptionalText cid;
    OptionalText pid;
    OptionalText vid;
    OptionalText nvid;
    int from = 0;  // a text other than "1" to "5" leaves 0
    int vtype = 0; // a text other than "1" to "3" leaves 0
    int htime = 0;
    std::int64_t utime = 0;
    int nc = 0;

protected:
    bool readJSON(Reader& reader) override;
};
