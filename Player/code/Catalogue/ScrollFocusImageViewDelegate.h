#pragma once
// What a focus-picture carousel asks of its owner: the pages and one view per page; and what it tells it: taps
// and the page now shown. The first two are required; the others are optional (the defaults are what "not
// offered" means: no width, so the carousel uses 1024, and no reaction). Called on the main thread.
#include <memory>
#include <optional>

class NQImageView;

class ScrollFocusImageViewDelegate {
public:
    virtual ~ScrollFocusImageViewDelegate() = default;

    virtual int numberOfFocusPages() = 0;
    // A new view for the page; asked once per slot, so the first and last pages are asked twice.
    virtual std::shared_ptr<NQImageView> viewForFocusPage(int page) = 0;
    virtual std::optional<int> widthOfScollFocusImage() { return std::nullopt; }
    virtual void onFocusImageSelected(int /*page*/) {}
    virtual void focusPageDidAppearFocusView(int /*page*/, NQImageView* /*view*/) {}
};
