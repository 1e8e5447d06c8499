/*
 * Hands out the stream URL to try next from four slots, where urls_[i] and marks_[i] belong
 * together. getVerifiedUrl walks the slots in order and stores its findings through setMarkAt, and
 * areAllUrlsInvalid reads the same marks. A slot marked 1 is returned again by later calls; the
 * walk moves past it once its mark is 2.
 */
#include "service/VideoFileItem.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "platform/foundation/Bundle.h"
#include "service/ServiceConfiguration.h"

namespace {

// urlAt returns a reference, so an out-of-range index needs an empty text that outlives the call.
const OptionalText kNoText;

bool isBlank(const OptionalText& text) {
    return !text || isBlankString(*text);
}

} // namespace

const OptionalText& VideoFileItem::urlAt(int index) const {
    return index >= 0 && index < kUrlCount ? urls_[index] : kNoText;
}

int VideoFileItem::markAt(int index) const {
    if (index < 0 || index >= kUrlCount) {
        return 0;
    }
    return static_cast<int>(integerOfText(marks_[index]));
}

void VideoFileItem::setMarkAt(int index, const std::string& mark) {
    if (index >= 0 && index < kUrlCount) {
        marks_[index] = mark;
    }
}

bool VideoFileItem::isValidInfo() const {
    // Marks play no part here: an item whose URLs are all marked 2 still counts as valid.
    for (const auto& url : urls_) {
        if (!isBlank(url)) {
            return true;
        }
    }
    return false;
}

OptionalText VideoFileItem::getVerifiedUrl() {
    OptionalText candidate;
    for (int i = 0; i < kUrlCount; ++i) {
        // The back-ups are looked at only while no usable candidate was found.
        if (i > 0 && !isBlank(candidate)) {
            break;
        }
        if (markAt(i) == 2) {
            continue;
        }
        candidate = urls_[i];
        // With the main URL marked 2 and backUrl0 blank, backUrl0 gets mark 2 and the walk goes on
        // to backUrl1.
        setMarkAt(i, isBlank(candidate) ? "2" : "1");
    }
    if (isBlank(candidate)) {
        return std::nullopt;
    }
    return *candidate + "&pcode=" + ServiceConfiguration::shared()->productCode() +
           "&version=" + ns::Bundle::shared()->version();
}

bool VideoFileItem::areAllUrlsInvalid() const {
    for (int i = 0; i < kUrlCount; ++i) {
        // A blank URL whose mark is still absent reads 0 and makes the answer false.
        if (markAt(i) != 2) {
            return false;
        }
    }
    return true;
}

bool VideoFileItem::readJSON(Reader& reader) {
    return reader.text("mainUrl", urls_[0], true) && reader.text("backUrl0", urls_[1], true) &&
           reader.text("backUrl1", urls_[2], true) && reader.text("backUrl2", urls_[3], true) &&
           reader.text("filesize", filesize_, true) && reader.text("storePath", storePath_, true) &&
           reader.text("flag_mainUrl", marks_[0], true) && reader.text("flag_backUrl0", marks_[1], true) &&
           reader.text("flag_backUrl1", marks_[2], true) && reader.text("flag_backUrl2", marks_[3], true);
}
