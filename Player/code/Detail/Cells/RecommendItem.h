#pragma once
// One related album or video of the related-videos answer ("r"): what the detail page's related grid and the
// player's related list show and open. Keys are read under their own names; `jump` is a flag whose text form
// follows the "1" rule.
//
// Only the record is here so far; the related-videos answer that holds a list of them comes with the detail pages.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class RecommendItem : public NQJSONModel {
public:
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& title() const { return title_; }
    void setTitle(OptionalText v) { title_ = std::move(v); }
    const OptionalText& subname() const { return subname_; }
    void setSubname(OptionalText v) { subname_ = std::move(v); }
    // Horizontal poster (player's related list); optional.
    const OptionalText& picHT() const { return picHT_; }
    void setPicHT(OptionalText v) { picHT_ = std::move(v); }
    // Vertical poster (detail page's related grid); optional.
    const OptionalText& picST() const { return picST_; }
    void setPicST(OptionalText v) { picST_ = std::move(v); }
    // Video type of the entry, "1" an album.
    const OptionalText& type() const { return type_; }
    void setType(OptionalText v) { type_ = std::move(v); }
    bool jump() const { return jump_; }
    void setJump(bool v) { jump_ = v; }
    void setJumpWithNSString(const std::string& text) { jump_ = isOne(text); }
    const OptionalText& pidname() const { return pidname_; }
    void setPidname(OptionalText v) { pidname_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText title_;
    OptionalText subname_;
    OptionalText picHT_;
    OptionalText picST_;
    OptionalText type_;
    bool jump_ = false;
    OptionalText pidname_;
};
