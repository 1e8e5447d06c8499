#pragma once
// The answers of the topics page (SubjectModel) and the charts page (ChartModel): the shown entry ("block") with
// its videos and every entry of the navigation column ("nav"). JSON keys equal the property names. A nav entry
// or block without its id or name, or a video without its required keys, fails the whole answer.
//
// Threads: pure; any thread, one model at a time.
#include "service/NQJSONModel.h"
#include "service/OldMovieDetailModel.h"

#include <memory>
#include <vector>

using SubjectVideos = std::vector<std::shared_ptr<OldMovieDetailModel>>;

// One topic.
class SpecialListModel : public NQJSONModel {
public:
    const OptionalText& sid() const { return sid_; }
    void setSid(OptionalText v) { sid_ = std::move(v); }
    const OptionalText& sname() const { return sname_; }
    void setSname(OptionalText v) { sname_ = std::move(v); }
    const OptionalText& subtitle() const { return subtitle_; }
    const OptionalText& icon() const { return icon_; }
    const SubjectVideos& video() const { return video_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText sid_;
    OptionalText sname_;
    OptionalText subtitle_;
    OptionalText icon_;
    SubjectVideos video_;
};

class SubjectModel : public NQJSONModel {
public:
    const std::shared_ptr<SpecialListModel>& block() const { return block_; }
    const std::vector<std::shared_ptr<SpecialListModel>>& nav() const { return nav_; }
    // The row of the shown topic in nav; 0 when none matches.
    int getCurrentNavIndex() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<SpecialListModel> block_;
    std::vector<std::shared_ptr<SpecialListModel>> nav_;
};

// A chart's top-list entry; parsed with the chart, read by nothing.
class CharTopListModel : public NQJSONModel {
protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText vid_, aid_, title_, subtitle_, icon_, cid_, type_, count_, isend_, needJump_, pay_;
};

// One chart.
class CharListModel : public NQJSONModel {
public:
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    const OptionalText& cname() const { return cname_; }
    void setCname(OptionalText v) { cname_ = std::move(v); }
    // In rank order.
    const SubjectVideos& video() const { return video_; }
    const std::vector<std::shared_ptr<CharTopListModel>>& toplist() const { return toplist_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    OptionalText cname_;
    SubjectVideos video_;
    std::vector<std::shared_ptr<CharTopListModel>> toplist_;
};

class ChartModel : public NQJSONModel {
public:
    const std::shared_ptr<CharListModel>& block() const { return block_; }
    const std::vector<std::shared_ptr<CharListModel>>& nav() const { return nav_; }
    // The row of the shown chart in nav; 0 when none matches.
    int getCurrentNavIndex() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<CharListModel> block_;
    std::vector<std::shared_ptr<CharListModel>> nav_;
};
