/*
 * Fills the topic and chart models from JSON and finds the navigation row of the shown entry. Each
 * readJSON chains its reads with &&, so the first refused entry ends the parse and returns false.
 * Both answers share the two templates below: strictModel reads the block, navIndexOf looks up its
 * row by id.
 */
#include "Player/code/Catalogue/SubjectChartModels.h"

namespace {

template <class Entry, class Id>
int navIndexOf(const std::shared_ptr<Entry>& block, const std::vector<std::shared_ptr<Entry>>& nav, Id id) {
    // 0 also stands for a missing block or id, so a caller cannot tell these from a match in the
    // first row.
    if (!block || !(block.get()->*id)()) {
        return 0;
    }
    const std::string& shown = *(block.get()->*id)();
    for (std::size_t i = 0; i < nav.size(); ++i) {
        if (nav[i] && (nav[i].get()->*id)() && *(nav[i].get()->*id)() == shown) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

// An optional entry that, when present, must parse: a block without its id fails the answer.
template <class M> bool strictModel(NQJSONModel::Reader& reader, std::string_view key, std::shared_ptr<M>& out) {
    ns::Value value;
    if (!reader.map(key, value, true)) {
        return false;
    }
    // Absent or null succeeds and leaves out untouched; a present value that the model refuses
    // gives null and fails.
    if (value.isAbsentOrNull()) {
        return true;
    }
    out = NQJSONModel::modelWithJSON<M>(value);
    return out != nullptr;
}

} // namespace

bool SpecialListModel::readJSON(Reader& reader) {
    // The last argument false marks a required entry, true an optional one.
    return reader.text("sid", sid_, false) && reader.text("sname", sname_, false) &&
           reader.text("subtitle", subtitle_, true) && reader.text("icon", icon_, true) &&
           reader.models("video", video_, true);
}

bool SubjectModel::readJSON(Reader& reader) {
    return strictModel(reader, "block", block_) && reader.models("nav", nav_, true);
}

int SubjectModel::getCurrentNavIndex() const {
    return navIndexOf(block_, nav_, &SpecialListModel::sid);
}

bool CharTopListModel::readJSON(Reader& reader) {
    // Nothing is required here; icon_ is read from the key icon_400x300, not from its own name.
    return reader.text("vid", vid_, true) && reader.text("aid", aid_, true) && reader.text("title", title_, true) &&
           reader.text("subtitle", subtitle_, true) && reader.text("icon_400x300", icon_, true) &&
           reader.text("cid", cid_, true) && reader.text("type", type_, true) && reader.text("count", count_, true) &&
           reader.text("isend", isend_, true) && reader.text("needJump", needJump_, true) &&
           reader.text("pay", pay_, true);
}

bool CharListModel::readJSON(Reader& reader) {
    return reader.text("cid", cid_, false) && reader.text("cname", cname_, false) &&
           reader.models("video", video_, true) && reader.models("toplist", toplist_, true);
}

bool ChartModel::readJSON(Reader& reader) {
    return strictModel(reader, "block", block_) && reader.models("nav", nav_, true);
}

int ChartModel::getCurrentNavIndex() const {
    return navIndexOf(block_, nav_, &CharListModel::cid);
}
