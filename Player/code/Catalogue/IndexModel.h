#pragma once
// The home answer (the body of the home request): blocks of posters, boot pictures, focus pictures and the
// first-page pop-up. "block", "bootimg" and "focuspic" are required lists, kept raw and mapped the first time
// they are read (entries that do not map are left out); "popinfo" is optional.
//
// Threads: building is pure (any thread); the home page reads it on the main thread.
#include "Player/code/Catalogue/BlockModel.h"
#include "Player/code/Catalogue/BootimgModel.h"
#include "Player/code/Catalogue/PopinfoModel.h"
#include "service/MovieDetailModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class IndexModel : public NQJSONModel {
public:
    const std::vector<std::shared_ptr<BlockModel>>& block() const;
    const std::vector<std::shared_ptr<BootimgModel>>& bootimg() const;
    const std::vector<std::shared_ptr<MovieDetailModel>>& focuspic() const;
    const std::shared_ptr<PopinfoModel>& popinfo() const { return popinfo_; }

    // YES when the name is not blank and is the stored name of one of the answer's boot pictures.
    bool isPushPicExisted(const std::string& name) const;

protected:
    bool readJSON(Reader& reader) override;

private:
    ns::Value rawBlock_;
    ns::Value rawBootimg_;
    ns::Value rawFocuspic_;
    std::shared_ptr<PopinfoModel> popinfo_;
    mutable std::optional<std::vector<std::shared_ptr<BlockModel>>> block_;
    mutable std::optional<std::vector<std::shared_ptr<BootimgModel>>> bootimg_;
    mutable std::optional<std::vector<std::shared_ptr<MovieDetailModel>>> focuspic_;
};
