/*
 * Turns the member channel's answer into nested records and picks the poster picture for an entry.
 * Each readJSON chains its reads with &&, so the first read that returns false stops the record
 * there and hands that false to its caller, with the later fields left unread.
 */
#include "Player/code/Membership/VipVideoListRecords.h"

#include "Utility/DeviceManager.h"

bool NQVipVideoListFilter::readJSON(Reader& reader) {
    return reader.text("id", id_, true) && reader.text("key", key_, true) && reader.text("value", value_, true);
}

bool NQVipVideoListLinkProperty::readJSON(Reader& reader) {
    return reader.text("cid", cid_, true) && modelfields::readModels(reader, "filter", filter_);
}

bool NQVipVideoListContent::readJSON(Reader& reader) {
    return reader.text("at", at_, true) && reader.text("cid", cid_, true) && reader.text("nameCn", nameCn_, true) &&
           reader.text("padPic", padPic_, true) && reader.text("pic", pic_, true) &&
           reader.text("pic_200_150", pic_200_150_, true) && reader.text("pid", pid_, true) &&
           reader.text("subTitle", subTitle_, true) && reader.text("tag", tag_, true) &&
           reader.text("type", type_, true) && reader.text("vid", vid_, true) && reader.text("isEnd", isEnd_, true) &&
           reader.text("episode", episode_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("pay", pay_, true) && reader.text("streamCode", streamCode_, true) &&
           reader.text("streamUrl", streamUrl_, true) && reader.text("tm", tm_, true) &&
           reader.text("webUrl", webUrl_, true);
}

// The last choice is not tested for blankness: it is returned as it stands, and an absent one
// gives an empty string. On a non-Retina screen with padPic "a", pic blank and pic_200_150 "c",
// the result is "c".
std::string NQVipVideoListContent::getIcon() const {
    if (DeviceManager::isRetina() && !modelfields::blank(padPic_)) {
        return *padPic_;
    }
    if (!modelfields::blank(pic_)) {
        return *pic_;
    }
    return pic_200_150_.value_or(std::string());
}

// The entries come first, so a failing list leaves limit, linkProperty and name unread.
bool NQVipVideoListBlock::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "blockContent", blockContent_) && reader.text("limit", limit_, true) &&
           reader.model("linkProperty", linkProperty_, true) && reader.text("name", name_, true);
}

bool NQVipVideoListModel::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "block", block_);
}
