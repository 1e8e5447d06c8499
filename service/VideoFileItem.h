#pragma once

// One stream file of a video (one code rate): a main and three back-up stream URLs, the server's size and path,
// and one client-side mark per URL. A mark absent reads 0 (not looked at yet), "1" usable, "2" invalid. Marks
// only move forward: absent, then "1" or "2"; "1" may become "2"; nothing goes back.
//
// Threads: main thread (a plain model of the play process or the download task).

#include "service/NQJSONModel.h"

#include <array>
#include <string>

class VideoFileItem : public NQJSONModel {
public:
    // The four URLs in the order they are tried.
    static constexpr int kUrlCount = 4;

    const OptionalText& mainUrl() const { return urls_[0]; }
    void setMainUrl(OptionalText v) { urls_[0] = std::move(v); }
    const OptionalText& backUrl0() const { return urls_[1]; }
    void setBackUrl0(OptionalText v) { urls_[1] = std::move(v); }
    const OptionalText& backUrl1() const { return urls_[2]; }
    void setBackUrl1(OptionalText v) { urls_[2] = std::move(v); }
    const OptionalText& backUrl2() const { return urls_[3]; }
    void setBackUrl2(OptionalText v) { urls_[3] = std::move(v); }
    const OptionalText& filesize() const { return filesize_; }
    void setFilesize(OptionalText v) { filesize_ = std::move(v); }
    const OptionalText& storePath() const { return storePath_; }
    void setStorePath(OptionalText v) { storePath_ = std::move(v); }
    const OptionalText& flag_mainUrl() const { return marks_[0]; }
    void setFlag_mainUrl(OptionalText v) { marks_[0] = std::move(v); }
    const OptionalText& flag_backUrl0() const { return marks_[1]; }
    void setFlag_backUrl0(OptionalText v) { marks_[1] = std::move(v); }
    const OptionalText& flag_backUrl1() const { return marks_[2]; }
    void setFlag_backUrl1(OptionalText v) { marks_[2] = std::move(v); }
    const OptionalText& flag_backUrl2() const { return marks_[3]; }
    void setFlag_backUrl2(OptionalText v) { marks_[3] = std::move(v); }

    // URL and mark by position (0 main, 1-3 back-ups); out-of-range positions read empty.
    const OptionalText& urlAt(int index) const;
    int markAt(int index) const; // the mark read as an integer
    void setMarkAt(int index, const std::string& mark);

    // YES when at least one of the four URLs is not blank.
    bool isValidInfo() const;
    // The first URL not marked invalid, marking each URL it looks at ("2" when blank, else "1"), with
    // "&pcode=<product code>&version=<bundle version>" added; nil (empty) when none is left.
    OptionalText getVerifiedUrl();
    // YES when all four marks read 2.
    bool areAllUrlsInvalid() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::array<OptionalText, kUrlCount> urls_;
    std::array<OptionalText, kUrlCount> marks_;
    OptionalText filesize_;
    OptionalText storePath_;
};
