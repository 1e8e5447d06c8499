#pragma once
// The JSON models of the live answers: the channel list (module 36), a channel's programme bill (module 41) and
// the channel information with its current programme (module 44); the channel's signed dispatch address, the
// lookups the live page needs and the day-tab title. The server time, live focus and now-playing models are
// offered for completeness; no page requests them.
//
// Mapping: a required key that is absent or null builds no model, and a model holding it as a property fails
// too. A list keeps every entry of the answer: an entry that does not map reads as none (nullptr) and still
// counts in the list's length. Dates are parsed in the device's zone; a blank or ill-formed text gives none,
// and the model still builds.
//
// Threads: building and reading are pure; any thread, one model at a time.
#include "platform/foundation/Date.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A list of models mapped from a JSON array: entry i is nullptr when it does not map.
template <class M> using LiveModelList = std::vector<std::shared_ptr<M>>;

class LiveChannelModel : public NQJSONModel {
public:
    // The dispatch address made playable: "&format=1&expect=3" appended to `url` (or, when `url` is blank, to
    // `url_350`), then "&key=" with the MD5 of "<stream id>,<tm>,<live salt>" when tm and the chosen stream id
    // are not blank. The empty text when both addresses are blank. The salt is the configuration's "liveStream".
    std::string getPlayUrl() const;
    // The same with the salt given (the configuration's is read by getPlayUrl).
    std::string getPlayUrlWithSalt(const std::string& salt) const;
    // The stream id that signs the chosen address: `stream_id_350` when `url` is blank, else `stream_id`.
    std::string playStreamId() const;

    std::string name, icon, url, code, url_350;
    OptionalText icon1, programName, play_time, next_programName, next_play_time, stream_id, stream_id_350, tm;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveChannelListModel : public NQJSONModel {
public:
    // Index of the first channel whose code equals `code` exactly; -1 for none, an empty list or no code.
    int indexOfLiveChannelCode(const std::optional<std::string>& code) const;

    LiveModelList<LiveChannelModel> data;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveItem : public NQJSONModel {
public:
    // "<play_time> <name>": the programme cell's text.
    std::string getLiveItemTitle() const;
    // Both flags: set exactly when the text's integer value is 1.
    void setIsplayWithNSString(const std::string& text) { isplay = isOne(text); }
    void setIsbookedWithNSString(const std::string& text) { isbooked = isOne(text); }

    std::string name, play_time;
    bool isplay = false;
    bool isbooked = false;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveEpginfo : public NQJSONModel {
public:
    void setDateWithNSString(const std::string& text); // "yyyy-MM-dd"
    std::optional<ns::Date> date;
    std::string week_day;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveBookInfo : public NQJSONModel {
public:
    std::string total;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveBillModel : public NQJSONModel {
public:
    // Index of the first programme on air; -1 when none is or the list is empty.
    int getCurrentPlayingIndex() const;

    LiveModelList<LiveItem> liveItemList; // JSON "data"
    std::shared_ptr<LiveEpginfo> epginfo;
    std::shared_ptr<LiveBookInfo> bookinfo; // optional

protected:
    bool readJSON(Reader& reader) override;
};

class LiveChannelProgram : public NQJSONModel {
public:
    void setDateWithNSString(const std::string& text); // "yyyy-MM-dd"
    std::shared_ptr<LiveItem> currentProgram;
    std::optional<ns::Date> date;
    std::string week_day;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveChannelInfo : public NQJSONModel {
public:
    std::shared_ptr<LiveChannelModel> channel;
    std::shared_ptr<LiveChannelProgram> program;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveServerTime : public NQJSONModel {
public:
    void setDateWithNSString(const std::string& text); // "yyyy-MM-dd HH:mm:ss"
    std::optional<ns::Date> date;
    std::string week_day;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveFocusItem : public NQJSONModel {
public:
    std::string title, icon, url, code, url_350;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveFocusModel : public NQJSONModel {
public:
    LiveModelList<LiveFocusItem> data;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveCurrentEpgItem : public NQJSONModel {
public:
    std::string getItemTitle() const; // "<channelName>:<programName>"
    std::string channelName, code, icon, url, url_350, id, play_time, programName;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveCurrentEpgList : public NQJSONModel {
public:
    LiveModelList<LiveCurrentEpgItem> data;

protected:
    bool readJSON(Reader& reader) override;
};

class LiveModel {
public:
    LiveModel() = delete;
    // The day tab's title of the day `days` after `date` (now when none): "MM月dd日(周X)", e.g. "03月07日(周五)".
    static std::string formatDateTitleAfterDays(std::optional<ns::Date> date, int days);
};
