#pragma once
// One album or video item of the service's older list answers (the topics and charts lists, the sub-channel and
// older search lists). Every value is kept as the service's text; "title", "cid" and "type" are required. Some keys
// reach properties of other names: "isend" is isEnd, "time_length" duration, "director" directory, "actor"
// starring, "intro" desc, "subcate" subCategory, "tv" playTv, "rcompany" school and "needJump" jump (a mapped
// property is read only from its mapped key, so a key "jump" is not read). The readings are pure functions of the
// fields; a blank value is one isBlankString accepts, and an integer value is the leading decimal integer (0 for
// none).
//
// Threads: any thread, one model at a time.
#include "service/AtListModel.h"
#include "service/NQJSONModel.h"
#include "service/OldVideoListModel.h"

#include <memory>
#include <optional>
#include <vector>

class OldMovieDetailModel : public NQJSONModel {
public:
    using VideoList = std::optional<std::vector<std::shared_ptr<OldVideoListModel>>>;

    const OptionalText& title() const { return title_; }
    void setTitle(OptionalText v) { title_ = std::move(v); }
    // Album or video id.
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& subtitle() const { return subtitle_; }
    void setSubtitle(OptionalText v) { subtitle_ = std::move(v); }
    // Picture URL.
    const OptionalText& icon() const { return icon_; }
    void setIcon(OptionalText v) { icon_ = std::move(v); }
    const OptionalText& score() const { return score_; }
    void setScore(OptionalText v) { score_ = std::move(v); }
    // The jump dispatcher's code, as text.
    const OptionalText& at() const { return at_; }
    void setAt(OptionalText v) { at_ = std::move(v); }
    // "2": plays only on the service's web site.
    const OptionalText& jump() const { return jump_; }
    void setJump(OptionalText v) { jump_ = std::move(v); }
    bool IsNeedJump() const;
    // The two detail lines for a label container ({"name": "<label>: ", "value"}, the value left out when blank):
    // director and cast for channels "4" and "5", area and type for "6", otherwise tags and play count.
    ns::Value getSpecArray() const;
    // Channel id.
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    // "1" an album.
    const OptionalText& type() const { return type_; }
    void setType(OptionalText v) { type_ = std::move(v); }
    // Episode-list style, "1" shown by episode numbers.
    const OptionalText& style() const { return style_; }
    void setStyle(OptionalText v) { style_ = std::move(v); }
    // Episodes or issues published.
    const OptionalText& count() const { return count_; }
    void setCount(OptionalText v) { count_ = std::move(v); }
    // "0" while the series is still being updated.
    const OptionalText& isEnd() const { return isEnd_; }
    void setIsEnd(OptionalText v) { isEnd_ = std::move(v); }
    const OptionalText& directory() const { return directory_; }
    void setDirectory(OptionalText v) { directory_ = std::move(v); }
    const OptionalText& starring() const { return starring_; }
    void setStarring(OptionalText v) { starring_ = std::move(v); }
    const OptionalText& area() const { return area_; }
    void setArea(OptionalText v) { area_ = std::move(v); }
    const OptionalText& subCategory() const { return subCategory_; }
    void setSubCategory(OptionalText v) { subCategory_ = std::move(v); }
    const OptionalText& year() const { return year_; }
    void setYear(OptionalText v) { year_ = std::move(v); }
    // Update time: date and time separated by a space.
    const OptionalText& ctime() const { return ctime_; }
    void setCtime(OptionalText v) { ctime_ = std::move(v); }
    const OptionalText& duration() const { return duration_; }
    void setDuration(OptionalText v) { duration_ = std::move(v); }
    const OptionalText& school() const { return school_; }
    void setSchool(OptionalText v) { school_ = std::move(v); }
    const OptionalText& albumtype() const { return albumtype_; }
    void setAlbumtype(OptionalText v) { albumtype_ = std::move(v); }
    const VideoList& vl() const { return vl_; }
    void setVl(VideoList v) { vl_ = std::move(v); }
    const VideoList& l_list() const { return lList_; }
    void setL_list(VideoList v) { lList_ = std::move(v); }
    const VideoList& d_list() const { return dList_; }
    void setD_list(VideoList v) { dList_ = std::move(v); }
    const VideoList& a_list() const { return aList_; }
    void setA_list(VideoList v) { aList_ = std::move(v); }

    const OptionalText& icon_300x400() const { return icon_300x400_; }
    void setIcon_300x400(OptionalText v) { icon_300x400_ = std::move(v); }
    const OptionalText& icon_400x300() const { return icon_400x300_; }
    void setIcon_400x300(OptionalText v) { icon_400x300_ = std::move(v); }
    const OptionalText& icon_200x150() const { return icon_200x150_; }
    void setIcon_200x150(OptionalText v) { icon_200x150_ = std::move(v); }
    const std::shared_ptr<AtListModel>& atList() const { return atList_; }
    void setAtList(std::shared_ptr<AtListModel> v) { atList_ = std::move(v); }
    const OptionalText& episode() const { return episode_; }
    void setEpisode(OptionalText v) { episode_ = std::move(v); }
    const OptionalText& nowEpisodes() const { return nowEpisodes_; }
    void setNowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& play() const { return play_; }
    void setPlay(OptionalText v) { play_ = std::move(v); }
    const OptionalText& desc() const { return desc_; }
    void setDesc(OptionalText v) { desc_ = std::move(v); }
    const OptionalText& playTv() const { return playTv_; }
    void setPlayTv(OptionalText v) { playTv_ = std::move(v); }
    const OptionalText& controlAreas() const { return controlAreas_; }
    void setControlAreas(OptionalText v) { controlAreas_ = std::move(v); }
    const OptionalText& tags() const { return tags_; }
    void setTags(OptionalText v) { tags_ = std::move(v); }
    const OptionalText& playcount() const { return playcount_; }
    void setPlaycount(OptionalText v) { playcount_ = std::move(v); }
    const OptionalText& disableType() const { return disableType_; }
    void setDisableType(OptionalText v) { disableType_ = std::move(v); }
    const OptionalText& pay() const { return pay_; }
    void setPay(OptionalText v) { pay_ = std::move(v); }
    const OptionalText& download() const { return download_; }
    void setDownload(OptionalText v) { download_ = std::move(v); }
    const OptionalText& payDate() const { return payDate_; }
    void setPayDate(OptionalText v) { payDate_ = std::move(v); }
    const OptionalText& singlePrice() const { return singlePrice_; }
    void setSinglePrice(OptionalText v) { singlePrice_ = std::move(v); }
    const OptionalText& allowMonth() const { return allowMonth_; }
    void setAllowMonth(OptionalText v) { allowMonth_ = std::move(v); }
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    const OptionalText& stamp() const { return stamp_; }
    void setStamp(OptionalText v) { stamp_ = std::move(v); }
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }
    const OptionalText& albumtype_stamp() const { return albumtypeStamp_; }
    void setAlbumtype_stamp(OptionalText v) { albumtypeStamp_ = std::move(v); }
    const OptionalText& filmstyle() const { return filmstyle_; }
    void setFilmstyle(OptionalText v) { filmstyle_ = std::move(v); }

    // The poster: the first non-blank of the 300x400 (on a Retina screen only), 400x300, 200x150 and plain icons;
    // the plain icon as it is when all are blank.
    std::string getIcon() const;
    bool isAlbum() const;
    // An album shown by numbered episodes.
    bool isJuji() const;
    // "更新至<count>集" while a series is not finished; "<count>集全" for a finished one when `complete`; else "".
    std::string getUpdateInfo(bool complete) const;
    std::string getVipTag() const; // "VIP" for pay 2
    bool isNeedPay() const;
    bool isPrevue() const;
    bool isMiniFilm() const;
    std::string getSinglePrice() const; // "￥%.2f"
    int getAllowMonth() const;          // -1, 0, 1 or 2; any other value -1
    int getVideoAt() const;             // the jump code 0..12; 0 for blank or out of range

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText subtitle_;
    OptionalText icon_;
    OptionalText score_;
    OptionalText at_;
    OptionalText jump_;
    OptionalText title_;
    OptionalText cid_;
    OptionalText type_;
    OptionalText style_;
    OptionalText count_;
    OptionalText isEnd_;
    OptionalText directory_;
    OptionalText starring_;
    OptionalText area_;
    OptionalText subCategory_;
    OptionalText year_;
    OptionalText ctime_;
    OptionalText duration_;
    OptionalText school_;
    OptionalText albumtype_;
    VideoList vl_;
    VideoList lList_;
    VideoList dList_;
    VideoList aList_;
    OptionalText icon_300x400_;
    OptionalText icon_400x300_;
    OptionalText icon_200x150_;
    std::shared_ptr<AtListModel> atList_;
    OptionalText episode_;
    OptionalText nowEpisodes_;
    OptionalText play_;
    OptionalText desc_;
    OptionalText playTv_;
    OptionalText controlAreas_;
    OptionalText tags_;
    OptionalText playcount_;
    OptionalText disableType_;
    OptionalText pay_;
    OptionalText download_;
    OptionalText payDate_;
    OptionalText singlePrice_;
    OptionalText allowMonth_;
    OptionalText aid_;
    OptionalText stamp_;
    OptionalText url_;
    OptionalText albumtypeStamp_;
    OptionalText filmstyle_;
};
