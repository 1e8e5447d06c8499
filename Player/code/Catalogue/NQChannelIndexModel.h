#pragma once
// The channel index answer (the body of a channel's index request): the carousel's focus pictures and the
// channel page's blocks of posters. Both keys are optional; a focus picture or poster without a jump code fails
// the whole answer.
//
// Threads: pure; any thread.
#include "Player/code/Catalogue/ChannelListBlockModel.h"

#include <memory>
#include <vector>

class NQChannelIndexModel : public NQJSONModel {
public:
    const std::vector<std::shared_ptr<FocusPicModel>>& focuspic() const { return focuspic_; }
    void setFocuspic(std::vector<std::shared_ptr<FocusPicModel>> v) { focuspic_ = std::move(v); }
    const std::vector<std::shared_ptr<ChannelListBlockModel>>& block() const { return block_; }
    void setBlock(std::vector<std::shared_ptr<ChannelListBlockModel>> v) { block_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::vector<std::shared_ptr<FocusPicModel>> focuspic_;
    std::vector<std::shared_ptr<ChannelListBlockModel>> block_;
};
