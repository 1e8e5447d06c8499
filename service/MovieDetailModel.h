#pragma once
// The detail of one catalogue item, an album (type 1) or a single video (type 3), as the album and video detail
// answers give it: the main record of the detail page and the play process, stored with every download row.
// Besides its fields it answers what those features ask: the album id to request episodes with, the episode-list
// style and expected count, the episode-progress text, the information lines of the detail page, the jump URL,
// the copyright rule, whether it may be downloaded or shared, its VIP tag and pictures.
//
// Channels are the integer value of `cid`: 1 films, 2 TV series, 3 entertainment, 4 sports, 5 animation, 6 shown
// like films, 11 variety shows, 14 cars, 16 documentaries, 17 open courses, 19 own productions, 20 fashion,
// 22 finance, 23 travel.
//
// Threads: building and the questions run on any thread, one model at a time, except isAlreadyFavorited (see
// there). isCopyrighPermitted may start the country lookup, which the app shell runs on its own.
#include "service/AtListModel.h"
#include "service/NQJSONModel.h"
#include "service/PicCollectionModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQOrderInfo;

class MovieDetailModel : public NQJSONModel {
public:
    using OptionalTexts = std::optional<std::vector<std::string>>;

    // Starts the look-up of the user's country by IP address and returns at once. The app shell installs it at
    // launch (its launch checks' checkIPCountry); until then nothing is looked up.
    static void setCountryLookup(std::function<void()> lookup);

    // Album id when type is 1, the video id otherwise.
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& nameCn() const { return nameCn_; }
    void setNameCn(OptionalText v) { nameCn_ = std::move(v); }
    const OptionalText& subTitle() const { return subTitle_; }
    void setSubTitle(OptionalText v) { subTitle_ = std::move(v); }
    const std::shared_ptr<PicCollectionModel>& picCollections() const { return picCollections_; }
    void setPicCollections(std::shared_ptr<PicCollectionModel> v) { picCollections_ = std::move(v); }
    const OptionalText& score() const { return score_; }
    void setScore(OptionalText v) { score_ = std::move(v); }
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    // 1 album, 3 video. A text other than "1", "2" or "3" (by integer value) leaves it as it was.
    int type() const { return type_; }
    void setType(int v) { type_ = v; }
    void setTypeWithNSString(const std::string& text);
    // Jump code 0-12; a text out of range reads 0.
    int at() const { return at_; }
    void setAt(int v) { at_ = v; }
    void setAtWithNSString(const std::string& text);
    const std::shared_ptr<AtListModel>& atList() const { return atList_; }
    void setAtList(std::shared_ptr<AtListModel> v) { atList_ = std::move(v); }
    const OptionalText& releaseDate() const { return releaseDate_; }
    void setReleaseDate(OptionalText v) { releaseDate_ = std::move(v); }
    const OptionalText& __episode() const { return episode_; }
    void set__episode(OptionalText v) { episode_ = std::move(v); }
    // Episodes published so far; for variety shows the date of the latest issue, "yyyyMMdd".
    const OptionalText& __nowEpisodes() const { return nowEpisodes_; }
    void set__nowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& __platformVideoNum() const { return platformVideoNum_; }
    void set__platformVideoNum(OptionalText v) { platformVideoNum_ = std::move(v); }
    const OptionalText& __isEnd() const { return isEnd_; }
    void set__isEnd(OptionalText v) { isEnd_ = std::move(v); }
    bool play() const { return play_; }
    void setPlay(bool v) { play_ = v; }
    const OptionalText& duration() const { return duration_; }
    void setDuration(OptionalText v) { duration_ = std::move(v); }
    // The list texts are split at every single space (two spaces give an empty element); arrays are taken whole.
    const OptionalTexts& directory() const { return directory_; }
    void setDirectory(OptionalTexts v) { directory_ = std::move(v); }
    const OptionalTexts& starring() const { return starring_; }
    void setStarring(OptionalTexts v) { starring_ = std::move(v); }
    // JSON "description".
    const OptionalText& desc() const { return desc_; }
    void setDesc(OptionalText v) { desc_ = std::move(v); }
    const OptionalTexts& area() const { return area_; }
    void setArea(OptionalTexts v) { area_ = std::move(v); }
    const OptionalTexts& subCategory() const { return subCategory_; }
    void setSubCategory(OptionalTexts v) { subCategory_ = std::move(v); }
    const OptionalText& style() const { return style_; }
    void setStyle(OptionalText v) { style_ = std::move(v); }
    const OptionalText& playTv() const { return playTv_; }
    void setPlayTv(OptionalText v) { playTv_ = std::move(v); }
    const OptionalText& school() const { return school_; }
    void setSchool(OptionalText v) { school_ = std::move(v); }
    const OptionalText& language() const { return language_; }
    void setLanguage(OptionalText v) { language_ = std::move(v); }
    const OptionalText& instructor() const { return instructor_; }
    void setInstructor(OptionalText v) { instructor_ = std::move(v); }
    // Country codes of the copyright rule; a text is split at every ",".
    const OptionalTexts& controlAreas() const { return controlAreas_; }
    void setControlAreas(OptionalTexts v) { controlAreas_ = std::move(v); }
    const OptionalText& tag() const { return tag_; }
    void setTag(OptionalText v) { tag_ = std::move(v); }
    // Copyright rule: "1" everywhere, "2" only in controlAreas, "4" everywhere but controlAreas.
    const OptionalText& disableType() const { return disableType_; }
    void setDisableType(OptionalText v) { disableType_ = std::move(v); }
    bool jump() const { return jump_; }
    void setJump(bool v) { jump_ = v; }
    bool pay() const { return pay_; }
    void setPay(bool v) { pay_ = v; }
    const OptionalText& __download() const { return download_; }
    void set__download(OptionalText v) { download_ = std::move(v); }
    // A video's album id ("0" or blank when it has none).
    const OptionalText& pid() const { return pid_; }
    void setPid(OptionalText v) { pid_ = std::move(v); }
    const OptionalText& __stamp() const { return stamp_; }
    void set__stamp(OptionalText v) { stamp_ = std::move(v); }
    const OptionalText& filmstyle() const { return filmstyle_; }
    void setFilmstyle(OptionalText v) { filmstyle_ = std::move(v); }
    const OptionalText& travelType() const { return travelType_; }
    void setTravelType(OptionalText v) { travelType_ = std::move(v); }

    // Typed readings of the raw texts.
    bool download() const; // "1" rule
    bool isEnd() const;    // a blank __isEnd counts as complete
    int episode() const;
    int nowEpisodes() const;
    int platformVideoNum() const;
    int stamp() const; // corner-stamp code of the keyword

    std::string getAlbumId() const;
    bool isShortVideoSeries() const;
    bool isDownloadSupported() const;
    // "更新至12集", "30集全", "8期全", "10-15期" or "" (albums of channels 2, 5 and 11 only).
    std::string getUpdateInfo() const;
    // The web or live address of jump codes 3, 5 and 6; "" for other codes; nullopt when the target is missing.
    OptionalText getAtUrl() const;
    // Short "name"/"value" lines (dictionaries of formatMovieSpecWithNameAndValue); lines with nothing to show
    // are left out.
    std::vector<ns::Value> getSpec() const;
    // The information lines of the detail page ("地区: 美国"); a missing value shows as "".
    std::vector<std::string> getSpecByMovieDetail() const;
    // Whether the copyright rule lets the user's country play the item; with no country stored yet it starts
    // the country lookup and answers by what is stored now.
    bool isCopyrighPermitted() const;
    bool isShareToVelbrookSupported() const;
    // The share parameters for the service's own community as compact JSON; "" for a paid item.
    std::string getVelbrookAlbumInfo() const;
    // 0 episodes by number, 1 videos by title, 2 otherwise.
    int getMovieShowStyle() const;
    std::string getVipTag() const;
    // A new order for buying this item as a membership.
    std::shared_ptr<NQOrderInfo> getOrderInfo() const;
    // pic400_300, pic200_150, pic150_200 or pic120_90, the first not empty; "" when none is.
    std::string icon() const;
    // pic200_150, else pic120_90, else pic150_200 (may be nil).
    OptionalText getDownloadIcon() const;
    bool isTVUpdating() const;
    bool isNeedMergeVideoList() const;
    bool isNeedOrderVideoListDesc() const; // newest first
    int getTotalCountOfVideoInfo() const;
    // Whether the album is a favourite or a follow; first turns a favourite into a follow or back to match
    // isTVUpdating. Blocks on the push registration (up to 15 s) when a follow changes; on the main thread that
    // registration is refused, so the stored state is answered unchanged.
    bool isAlreadyFavorited() const;
    // Channel 17 the school, channel 11 the television station, otherwise the directors joined by spaces.
    OptionalText showDirectorInfo() const;
    bool isMiniFilm() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    int channel() const;
    std::string episodeText() const;

    OptionalText id_;
    OptionalText nameCn_;
    OptionalText subTitle_;
    std::shared_ptr<PicCollectionModel> picCollections_;
    OptionalText score_;
    OptionalText cid_;
    int type_ = 0;
    int at_ = 0;
    std::shared_ptr<AtListModel> atList_;
    OptionalText releaseDate_;
    OptionalText episode_;
    OptionalText nowEpisodes_;
    OptionalText platformVideoNum_;
    OptionalText isEnd_;
    bool play_ = false;
    OptionalText duration_;
    OptionalTexts directory_;
    OptionalTexts starring_;
    OptionalText desc_;
    OptionalTexts area_;
    OptionalTexts subCategory_;
    OptionalText style_;
    OptionalText playTv_;
    OptionalText school_;
    OptionalText language_;
    OptionalText instructor_;
    OptionalTexts controlAreas_;
    OptionalText tag_;
    OptionalText disableType_;
    bool jump_ = false;
    bool pay_ = false;
    OptionalText download_;
    OptionalText pid_;
    OptionalText stamp_;
    OptionalText filmstyle_;
    OptionalText travelType_;
};
