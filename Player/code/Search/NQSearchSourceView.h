#pragma once

// The site strip of an album card: folded, the icon of the album's current site and a "更多" arrow; unfolded, up to
// four site icons with the chosen one on a grey highlight ("只有一个片源" when there is only one). The arrow, or the
// first icon of a folded strip, asks the delegate for the album's site list; an icon reports its index. The album
// record carries whether the list is open, the list and the chosen index; every reload starts from an empty strip.
//
// Made with ns::make; its buttons reach it through weak references. Main thread only; the delegate is held weakly.

#include "Player/code/Search/SearchPageRecords.h"
#include "Player/code/Search/SearchResultRecords.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"

#include <memory>
#include <string>

namespace ui {
class Button;
} // namespace ui

class NQSearchSourceViewDelegate {
public:
    virtual ~NQSearchSourceViewDelegate() = default;
    virtual void showMoreSource(int albumIndex) = 0;
    virtual void getSourceDataSourceIndex(int albumIndex, int sourceIndex) = 0;
};

class NQSearchSourceView : public ui::View, public ns::Object {
public:
    using Sites = modelfields::OptionalModels<NQSearchInitDataSrc>;
    static constexpr double kIconWidth = 36;
    static constexpr double kHeight = 28;
    static constexpr int kMaxIcons = 4;
    static constexpr const char* kOnlyOneText = "只有一个片源";

    explicit NQSearchSourceView(const ui::Rect& frame);
    std::string className() const override { return "NQSearchSourceView"; }

    std::shared_ptr<NQSearchSourceViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQSearchSourceViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<NQSearchAlbumData>& albumData() const { return albumData_; }
    const std::shared_ptr<ui::Button>& arrorButton() const { return arrorButton_; }
    const std::shared_ptr<ui::View>& highlightView() const { return highlight_; }

    // Rebuilds the strip for the album with the init data's sites and fits its width to what it shows.
    void reloadDataSourceList(std::shared_ptr<NQSearchAlbumData> album, const Sites& sites);
    std::shared_ptr<ui::Button> addButtonIndex(const ui::Rect& frame, int index);
    static std::shared_ptr<NQSearchInitDataSrc> getVideoSourceSourceList(const std::string& site, const Sites& sites);
    void showMoreSource();
    void getSourceData(ui::Button* button);

private:
    void addOnlyOneLabel(double x);

    std::weak_ptr<NQSearchSourceViewDelegate> delegate_;
    std::shared_ptr<NQSearchAlbumData> albumData_;
    std::shared_ptr<ui::Button> arrorButton_;
    std::shared_ptr<ui::View> highlight_;
};
