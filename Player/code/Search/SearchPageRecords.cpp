/*
 * Maps the search page's answers from JSON, each record reading its own keys and each answer
 * handing its lists to the element records.
 */
#include "Player/code/Search/SearchPageRecords.h"

bool HotWordsModel::readJSON(Reader& reader) {
    return reader.text("keyword", keyword_, true);
}

bool SearchHotWordsModel::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "hotwords", hotwords_) && reader.text("searchwords", searchwords_, true);
}

bool SearchSuggestModel::readJSON(Reader& reader) {
    return modelfields::readTexts(reader, "suggest", suggest_, true);
}

bool NQSearchInitDataChannel::readJSON(Reader& reader) {
    // Unlike the hot word's keyword, id and name are required: one channel lacking either fails
    // the whole init answer.
    return reader.text("id", id_, false) && reader.text("name", name_, false);
}

bool NQSearchInitDataSrc::readJSON(Reader& reader) {
    return reader.text("id", id_, false) && reader.text("name", name_, false) && reader.text("icon", icon_, false);
}

bool NQSearchInitDataModel::readJSON(Reader& reader) {
    return modelfields::readModels(reader, "channel", channel_) && modelfields::readModels(reader, "srclist", srclist_);
}
