#pragma once

// NQIntroView: the introduction page of the panel behind the half-screen player: the title, the score (not for
// entertainment, sports and channel 22), the name/value lines of the album or video and its description, in
// a vertically scrolling page. refreshWithMovieDetail lays the page out again for a detail.
//
// Owns its labels. Thread: main thread only.

#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "ui/NQMLabelContainer.h"

#include <memory>

class MovieDetailModel;

class NQIntroView : public ui::ScrollView {
public:
    explicit NQIntroView(const ui::Rect& frame = {});

    std::string className() const override { return "NQIntroView"; }

    void refreshWithMovieDetail(const std::shared_ptr<MovieDetailModel>& detail);

    const std::shared_ptr<MovieDetailModel>& movieDetail() const { return movieDetail_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<NQMLabelContainer>& labelContainer() const { return labelContainer_; }
    const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }

private:
    std::shared_ptr<MovieDetailModel> movieDetail_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> scoreLabel_;
    std::shared_ptr<NQMLabelContainer> labelContainer_;
    std::shared_ptr<ui::Label> descLabel_;
};
