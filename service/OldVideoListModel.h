#pragma once
// One video of the video lists inside the older album detail answer ("vl", "l_list", "d_list", "a_list"). Every
// value is kept as the service's text; only "title" is required.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class OldVideoListModel : public NQJSONModel {
public:
    const OptionalText& title() const { return title_; }
    void setTitle(OptionalText v) { title_ = std::move(v); }
    const OptionalText& releasedate() const { return releasedate_; }
    void setReleasedate(OptionalText v) { releasedate_ = std::move(v); }
    const OptionalText& videotype() const { return videotype_; }
    void setVideotype(OptionalText v) { videotype_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const OptionalText& mmsid() const { return mmsid_; }
    void setMmsid(OptionalText v) { mmsid_ = std::move(v); }
    // The offered stream names as one text.
    const OptionalText& brList() const { return brList_; }
    void setBrList(OptionalText v) { brList_ = std::move(v); }
    // The service's spelling.
    const OptionalText& allownDownload() const { return allownDownload_; }
    void setAllownDownload(OptionalText v) { allownDownload_ = std::move(v); }
    // Skip-head and skip-tail points, seconds.
    const OptionalText& btime() const { return btime_; }
    void setBtime(OptionalText v) { btime_ = std::move(v); }
    const OptionalText& etime() const { return etime_; }
    void setEtime(OptionalText v) { etime_ = std::move(v); }
    const OptionalText& duration() const { return duration_; }
    void setDuration(OptionalText v) { duration_ = std::move(v); }
    const OptionalText& icon() const { return icon_; }
    void setIcon(OptionalText v) { icon_ = std::move(v); }
    const OptionalText& pay() const { return pay_; }
    void setPay(OptionalText v) { pay_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText title_;
    OptionalText releasedate_;
    OptionalText videotype_;
    OptionalText vid_;
    OptionalText mmsid_;
    OptionalText brList_;
    OptionalText allownDownload_;
    OptionalText btime_;
    OptionalText etime_;
    OptionalText duration_;
    OptionalText icon_;
    OptionalText pay_;
};
