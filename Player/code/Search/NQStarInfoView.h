#pragma once

// The cards of a star found by a search. NQStarInfoView (385 x 245): the star's picture, name, region and
// profession, birthday, and a "更多作品" button when the star has works. NQStarInfoAndWorksView: the same card with
// a sideways strip of the star's works beside it, its last cell "更多作品". Taps go to the delegate (the result
// page), which opens a work or all of the star's works; a delegate that is gone makes a tap do nothing.
//
// Made with ns::make (their buttons and strip call back through weak references). Main thread only; pictures
// load through the image downloader and appear when they arrive.

#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"
#include "ui/NQMatrixViewExDataSource.h"
#include "ui/NQMatrixViewExDelegate.h"

#include <memory>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class NQMatrixViewEx;
class NQUIButton;

class NQStarInfoViewDelegate {
public:
    virtual ~NQStarInfoViewDelegate() = default;
    virtual void moreWorksButtonClicked(const std::shared_ptr<NQSearchStarInfoData>& /*star*/) {}
};

class NQStarInfoAndWorksViewDelegate : public NQStarInfoViewDelegate {
public:
    virtual void playVideoClicked(const std::shared_ptr<NQSearchStarWorksData>& /*work*/) {}
    virtual void moreWorkCellClicked(const std::shared_ptr<NQSearchStarInfoData>& /*star*/) {}
};

class NQStarInfoView : public ui::View, public ns::Object {
public:
    static int height() { return 245; }
    static int width() { return 385; }

    NQStarInfoView(const ui::Rect& frame, std::shared_ptr<NQSearchStarInfoData> star);
    std::string className() const override { return "NQStarInfoView"; }

    std::shared_ptr<NQStarInfoViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQStarInfoViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQSearchStarInfoData>& starInfoData() const { return starInfoData_; }
    const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Label>& birthdayLabel() const { return birthdayLabel_; }
    // Null when the star has no works.
    const std::shared_ptr<NQUIButton>& moreWorksButton() const { return moreWorksButton_; }

    void moreWorksButtonClicked();

protected:
    void didMake() override;

private:
    std::weak_ptr<NQStarInfoViewDelegate> delegate_;
    std::shared_ptr<NQSearchStarInfoData> starInfoData_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Label> birthdayLabel_;
    std::shared_ptr<NQUIButton> moreWorksButton_;
};

class NQStarInfoAndWorksView : public ui::View,
                               public ns::Object,
                               public NQMatrixViewExDataSource,
                               public NQMatrixViewExDelegate {
public:
    static constexpr double kWorkWidth = 134;
    static constexpr double kWorkHeight = 201;
    static constexpr int kMoreFrameTag = 4401;
    static constexpr int kMoreLabelTag = 4402;

    static int height() { return NQStarInfoView::height(); }

    NQStarInfoAndWorksView(const ui::Rect& frame, std::shared_ptr<NQSearchStarInfoData> star,
                           std::weak_ptr<NQStarInfoAndWorksViewDelegate> delegate);
    std::string className() const override { return "NQStarInfoAndWorksView"; }

    std::shared_ptr<NQStarInfoAndWorksViewDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<NQSearchStarInfoData>& starInfoData() const { return starInfoData_; }
    const std::shared_ptr<NQStarInfoView>& starInfoView() const { return starInfoView_; }
    const std::shared_ptr<NQMatrixViewEx>& worksMatrixView() const { return worksMatrixView_; }

    int numberOfSectionsInMatrixView(NQMatrixViewEx*) override { return 1; }
    int matrixViewNumberOfCellsInSection(NQMatrixViewEx* matrixView, int section) override;
    std::shared_ptr<ui::TableViewCell> matrixViewSectionTableViewMatrixCellForIndexPath(NQMatrixViewEx* matrixView,
                                                                                        ui::TableView* sectionTable,
                                                                                        ns::IndexPath path) override;
    double matrixCellWidthWidthForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kWorkWidth; }
    double matrixCellHeightHeightForRowAtIndexPath(NQMatrixViewEx*, ns::IndexPath) override { return kWorkHeight; }
    std::optional<std::string> matrixViewSectionIndentifierIndexPath(NQMatrixViewEx*, ns::IndexPath) override {
        return std::string("NQStarInfoAndWorksCell");
    }
    std::optional<bool> matrixViewAllowSectionScrolled(NQMatrixViewEx*) override { return true; }
    void matrixViewDidSelectCellAtIndexPath(NQMatrixViewEx* matrixView, ns::IndexPath path) override;

protected:
    void didMake() override;

private:
    std::size_t workCount() const;

    std::weak_ptr<NQStarInfoAndWorksViewDelegate> delegate_;
    std::shared_ptr<NQSearchStarInfoData> starInfoData_;
    std::shared_ptr<NQStarInfoView> starInfoView_;
    std::shared_ptr<NQMatrixViewEx> worksMatrixView_;
};
