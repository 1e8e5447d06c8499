#pragma once
// One block of posters of the channel index answer: its title, posters (five to a row) and the links behind its
// title and "更多". Every key is optional.
//
// Threads: pure; any thread.
#include "Player/code/Catalogue/FocusPicModel.h"
#include "Player/code/Catalogue/LinkPropertyModel.h"

#include <memory>
#include <vector>

class ChannelListBlockModel : public NQJSONModel {
public:
    const std::vector<std::shared_ptr<FocusPicModel>>& blockContent() const { return blockContent_; }
    void setBlockContent(std::vector<std::shared_ptr<FocusPicModel>> v) { blockContent_ = std::move(v); }
    const std::shared_ptr<LinkPropertyModel>& linkProperty() const { return linkProperty_; }
    void setLinkProperty(std::shared_ptr<LinkPropertyModel> v) { linkProperty_ = std::move(v); }
    const std::shared_ptr<LinkPropertyModel>& linkProperty1() const { return linkProperty1_; }
    void setLinkProperty1(std::shared_ptr<LinkPropertyModel> v) { linkProperty1_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& limit() const { return limit_; }

    // The link the block opens: the second link when its filter is not empty, else the first (may be none).
    std::shared_ptr<LinkPropertyModel> effectiveLink() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    std::vector<std::shared_ptr<FocusPicModel>> blockContent_;
    std::shared_ptr<LinkPropertyModel> linkProperty_;
    std::shared_ptr<LinkPropertyModel> linkProperty1_;
    OptionalText name_;
    OptionalText limit_;
};
