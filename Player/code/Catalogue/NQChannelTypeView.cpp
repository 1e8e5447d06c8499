/*
 * Lays out one tab strip per filter row and answers the strips' questions from the same row list.
 * The row index ties the two together: it is added to the tag bases when a strip is built, and
 * subtracted from the strip's tag value to find the row again. Reordering the rows under existing
 * strips would therefore make them show other rows. The rows must be set before awakeFromNib(),
 * and the reset and refresh calls act only on strips already built.
 */
#include "Player/code/Catalogue/NQChannelTypeView.h"

#include "platform/foundation/Object.h"
#include "ui/FlickTabView.h"
#include "ui/Palette.h"

namespace {

bool shown(const std::shared_ptr<NQFilterKeyModel>& row) {
    return row && !row->val().empty();
}

} // namespace

NQChannelTypeView::NQChannelTypeView(const ui::Rect& frame) : ui::View(frame) {
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, frame.size.width, 0.5});
    line->setBackgroundColor(palette::greyText());
    addSubview(line);
}

NQChannelTypeView::~NQChannelTypeView() = default;

std::shared_ptr<NQFilterKeyModel> NQChannelTypeView::row(int index) const {
    if (index < 0 || index >= static_cast<int>(filterArray_.size())) {
        return nullptr;
    }
    return filterArray_[static_cast<std::size_t>(index)];
}

std::shared_ptr<NQFilterKeyModel> NQChannelTypeView::rowOf(const FlickTabView* view) const {
    return view ? row(view->tagValue() - kTagValueBase) : nullptr;
}

int NQChannelTypeView::getLineCount() const {
    int count = 0;
    for (const auto& r : filterArray_) {
        if (shown(r) && !r->isSortRow()) {
            ++count;
        }
    }
    return count;
}

void NQChannelTypeView::awakeFromNib() {
    const int n = static_cast<int>(filterArray_.size());
    if (n < 2) {
        return;
    }
    const int lines = getLineCount();
    // y advances for each shown row, even one whose strip already exists, so a strip added by a
    // later call still lands in its own place. Hidden rows take no height.
    double y = 5;
    for (int i = 1; i < n; ++i) {
        auto r = row(i);
        if (!shown(r)) {
            continue;
        }
        if (!viewWithTag(kStripTagBase + i)) {
            auto strip = ns::make<FlickTabView>(ui::Rect{0, y, frame().size.width, kRowHeight}, stripDataSource(),
                                                kTagValueBase + i, "", false);
            strip->setDelegate(ns::weakSelf<FlickTabViewDelegate>(this));
            strip->leftCap()->setHidden(true);
            strip->rightCap()->setHidden(true);
            strip->setTag(kStripTagBase + i);
            // With a sort row and three shown rows after it, lines is 3: the line of row 3 spans
            // the full width, those of rows 1 and 2 start at 20.
            const bool full = r->isSortRow() || i == lines;
            auto line = std::make_shared<ui::View>(full ? ui::Rect{0, 43.5, frame().size.width, 0.5}
                                                        : ui::Rect{20, 43.5, frame().size.width - 20, 0.5});
            line->setBackgroundColor(r->isSortRow() ? palette::brandBlue() : palette::greyText());
            line->setTag(kLineTagBase + i);
            strip->addSubview(line);
            addSubview(strip);
        }
        y += kRowHeight;
    }
}

void NQChannelTypeView::resetAll() {
    for (int i = 0; i < static_cast<int>(filterArray_.size()); ++i) {
        if (!shown(row(i))) {
            continue;
        }
        if (auto strip = std::dynamic_pointer_cast<FlickTabView>(viewWithTag(kStripTagBase + i))) {
            strip->reloadData();
            strip->updateSelectedTabIndex(0);
        }
    }
}

void NQChannelTypeView::refreshWithFilterkey(const std::vector<std::string>& ids) {
    for (int i = 0; i < static_cast<int>(filterArray_.size()); ++i) {
        if (!shown(row(i))) {
            continue;
        }
        auto strip = std::dynamic_pointer_cast<FlickTabView>(viewWithTag(kStripTagBase + i));
        if (!strip) {
            continue;
        }
        for (const auto& id : ids) {
            const int tab = getIndexByKeyValueIDSection(id, i);
            // Neither -1 (no such value) nor tab 0 selects anything, so a strip without a match
            // keeps its tab. If several ids match one row, the last one wins.
            if (tab > 0) {
                strip->reloadData();
                strip->updateSelectedTabIndex(tab);
            }
        }
    }
}

int NQChannelTypeView::getIndexByKeyValueIDSection(const std::string& id, int section) const {
    auto r = row(section);
    if (!r) {
        return -1;
    }
    const auto& values = r->val();
    for (std::size_t v = 0; v < values.size(); ++v) {
        if (values[v] && values[v]->id() && *values[v]->id() == id) {
            // Filter rows have the extra first tab, so their third value (v = 2) is tab 3; in the
            // sort row it is tab 2.
            return static_cast<int>(v) + (r->isSortRow() ? 0 : 1);
        }
    }
    return -1;
}

int NQChannelTypeView::numberOfTabsInScrollTabView(FlickTabView* view) {
    auto r = rowOf(view);
    if (!r) {
        return 0;
    }
    return static_cast<int>(r->val().size()) + (r->isSortRow() ? 0 : 1);
}

std::string NQChannelTypeView::scrollTabViewTitleForTabAtIndex(FlickTabView* view, int index) {
    auto r = rowOf(view);
    if (!r || r->val().empty()) {
        return "";
    }
    if (!r->isSortRow() && index == 0) {
        return kAllTitle;
    }
    const int v = r->isSortRow() ? index : index - 1;
    if (v < 0 || v >= static_cast<int>(r->val().size()) || !r->val()[static_cast<std::size_t>(v)]) {
        return "";
    }
    return r->val()[static_cast<std::size_t>(v)]->name().value_or("");
}

bool NQChannelTypeView::isNeedRightLine(FlickTabView* view) {
    // Row 0 has no strip in this panel, so this holds only for the strip the list makes itself.
    return view && view->tagValue() == kTagValueBase;
}

void NQChannelTypeView::scrollTabViewDidSelectedTabAtIndex(FlickTabView* view, int index) {
    if (auto owner = delegate(); owner && view) {
        owner->channelTypeSelected(view->tagValue(), index);
    }
}
