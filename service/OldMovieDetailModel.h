#pragma once
// One album or video item of the service's older list and detail answers. Every value is kept as the service's
// text; "title", "cid" and "type" are required. Some keys reach properties of other names: "isend" is isEnd,
// "time_length" duration, "director" directory, "actor" starring, "subcate" subCategory, "rcompany" school (a
// mapped property is read only from its mapped key).
//
// Only the fields the list models read are here so far; the detail pages add the rest of the record and its
// readings.
//
// Threads: any thread, one model at a time.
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
    bool IsNeedJump() const { return jump_ && *jump_ == "2"; }
    // Name/value lines for a label container ({"name", "value"} dictionaries): director and cast for films and
    // series (channels 1 and 2), otherwise area, type and episode count; blank values are left out.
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
};
