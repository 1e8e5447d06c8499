/*
 * Fills one related entry from its JSON object, key by key.
 */
#include "Player/code/Detail/Cells/RecommendItem.h"

// The chain stops at the first key that fails, leaving later fields unread; only the two posters
// are read as optional.
bool RecommendItem::readJSON(Reader& reader) {
    return reader.text("id", id_, false) && reader.text("title", title_, false) &&
           reader.text("subname", subname_, false) && reader.text("picHT", picHT_, true) &&
           reader.text("picST", picST_, true) && reader.text("type", type_, false) &&
           reader.flag("jump", jump_,
                       [this](const std::string& s) {
                           setJumpWithNSString(s);
                           return jump_;
                       }) &&
           reader.text("pidname", pidname_, false);
}
