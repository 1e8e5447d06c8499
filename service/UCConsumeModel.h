#pragma once
// The user's order list as the account service answers it: the records in the answer's order and the total
// count. An answer without "total" gives no model at all.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"
#include "service/UCConsumeInfoModel.h"

#include <memory>
#include <optional>
#include <vector>

class UCConsumeModel : public NQJSONModel {
public:
    static std::shared_ptr<UCConsumeModel> fromAnswer(const ns::Value& answer) {
        return modelWithJSON<UCConsumeModel>(answer);
    }

    const std::optional<std::vector<std::shared_ptr<UCConsumeInfoModel>>>& data() const { return data_; }
    const std::string& total() const { return total_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::optional<std::vector<std::shared_ptr<UCConsumeInfoModel>>> data_;
    std::string total_;
};
