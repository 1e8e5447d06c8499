/*
 * Chooses a code rate to play and a URL for it, with rate r kept in items_[r - 1]. verifyCodeType
 * settles on a rate whose marks are not all 2, getVerifiedUrlByCodeRate asks that item for a URL,
 * and the invalidate methods write marks back, which narrows the next choice. The marks live in
 * the shared VideoFileItem objects, so code holding an item sees them change.
 */
#include "service/VideoFileModel.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"

#include <algorithm>

std::string VideoFileModel::streamKeyOfCodeRate(int codeRate) {
    switch (codeRate) {
    case 1:
        return "mp4_350";
    case 2:
        return "mp4_1000";
    case 3:
        return "mp4_1300";
    default:
        return {};
    }
}

std::shared_ptr<VideoFileItem> VideoFileModel::getVideoFileItemByCodeRate(int codeRate) const {
    return codeRate >= 1 && codeRate <= 3 ? items_[codeRate - 1] : nullptr;
}

std::vector<int> VideoFileModel::getNotEmptyBitrate() const {
    std::vector<int> rates;
    for (int rate = 1; rate <= 3; ++rate) {
        auto item = getVideoFileItemByCodeRate(rate);
        if (item && item->isValidInfo()) {
            rates.push_back(rate);
        }
    }
    return rates;
}

std::vector<int> VideoFileModel::getRealSupportedBitrate() const {
    std::vector<int> rates;
    for (int rate : getNotEmptyBitrate()) {
        // No null check is needed: getNotEmptyBitrate lists a rate only when its item exists.
        if (!getVideoFileItemByCodeRate(rate)->areAllUrlsInvalid()) {
            rates.push_back(rate);
        }
    }
    return rates;
}

int VideoFileModel::verifyCodeType(int wanted) const {
    const std::vector<int> supported = getRealSupportedBitrate();
    // Tested before the switch, so a wanted value outside 1-3 also gives 0 when nothing can be
    // played; otherwise 7 comes back as 7.
    if (supported.empty()) {
        return 0;
    }
    auto has = [&](int rate) { return std::find(supported.begin(), supported.end(), rate) != supported.end(); };
    if (has(wanted)) {
        return wanted;
    }
    int fallBacks[2] = {0, 0};
    switch (wanted) {
    case 3:
        fallBacks[0] = 2, fallBacks[1] = 1;
        break;
    case 2:
        fallBacks[0] = 1, fallBacks[1] = 3;
        break;
    case 1:
        fallBacks[0] = 2, fallBacks[1] = 3;
        break;
    default:
        return wanted;
    }
    // The fall-backs are the two other rates, so a non-empty list has one of them: wanted 3 with
    // just 1 supported tries 2, then returns 1.
    for (int rate : fallBacks) {
        if (has(rate)) {
            return rate;
        }
    }
    return 0;
}

OptionalText VideoFileModel::getVerifiedUrlByCodeRate(int codeRate) {
    auto item = getVideoFileItemByCodeRate(codeRate);
    if (!item || !item->isValidInfo()) {
        return std::nullopt;
    }
    return item->getVerifiedUrl();
}

OptionalText VideoFileModel::getStorePathByCodeRate(int codeRate) const {
    auto item = getVideoFileItemByCodeRate(codeRate);
    if (!item || !item->isValidInfo()) {
        return std::nullopt;
    }
    return item->storePath();
}

void VideoFileModel::invalidateUrlByCodeRate(const std::string& url, int codeRate) {
    auto item = getVideoFileItemByCodeRate(codeRate);
    if (isBlankString(url) || !item || !item->isValidInfo()) {
        return;
    }
    for (int i = 0; i < VideoFileItem::kUrlCount; ++i) {
        const OptionalText& candidate = item->urlAt(i);
        // An empty candidate would match any url at length 0 and take the mark meant for a later
        // slot.
        if (!candidate || isBlankString(*candidate) || item->markAt(i) == 2) {
            continue;
        }
        // getVerifiedUrl adds parameters to the stored URL, so just the first candidate->size()
        // characters are compared; a shorter url never matches.
        if (url.compare(0, candidate->size(), *candidate) == 0) {
            item->setMarkAt(i, "2");
            return;
        }
    }
}

int VideoFileModel::urlsLeft(int codeRate) const {
    const auto item = getVideoFileItemByCodeRate(codeRate);
    int left = 0;
    for (int i = 0; item && i < VideoFileItem::kUrlCount; ++i) {
        left += item->urlAt(i) && !isBlankString(*item->urlAt(i)) && item->markAt(i) != 2 ? 1 : 0;
    }
    return left;
}

void VideoFileModel::invalidateAllUrlsByCodeRate(int codeRate) {
    auto item = getVideoFileItemByCodeRate(codeRate);
    if (!item || !item->isValidInfo()) {
        return;
    }
    for (int i = 0; i < VideoFileItem::kUrlCount; ++i) {
        // Blank slots are marked too, since areAllUrlsInvalid needs all four at 2 before
        // getRealSupportedBitrate drops the rate.
        item->setMarkAt(i, "2");
    }
}

bool VideoFileModel::readJSON(Reader& reader) {
    // A stream entry that is not an object is left out rather than failing the whole list.
    for (int rate = 1; rate <= 3; ++rate) {
        ns::Value entry = reader.json().value(streamKeyOfCodeRate(rate));
        items_[rate - 1] = NQJSONModel::modelWithJSON<VideoFileItem>(entry);
    }
    return true;
}
