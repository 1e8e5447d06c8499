// The boot picture table from outside: the home answer's boot pictures (and a boot ad's fields) written to a real
// boot-picture table as the home page writes them, the current ones looked up as the boot screen looks them up,
// then removed. Nothing may crash, and no row without a name is written.
#include "Player/code/AppShell/BootImageCommand.h"
#include "Player/code/Catalogue/IndexModel.h"
#include "platform/foundation/JSONSerialization.h"
#include "service/NQDataModel.h"
#include "tests/fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace {

std::string text(const OptionalText& value) {
    return value.value_or(std::string());
}

void writeTable(const ns::Value& body) {
    auto home = NQJSONModel::modelWithJSON<IndexModel>(body);
    if (!home) {
        return;
    }
    for (const auto& picture : home->bootimg()) {
        if (!picture) {
            continue;
        }
        const std::string name = picture->getPushPicName();
        (void)BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(
            name, picture->pushpic_starttime(), picture->pushpic_endtime(), picture->getPushPicPriority(),
            text(picture->type()), text(picture->id()));
    }
    // A boot ad comes without dates.
    const ns::Value ad = body.value("adAddress");
    if (ad.isText()) {
        (void)BootImageCommand::insertWithNameAndStartTimeAndEndTimeAndPriorityAndTypeAndID(ad.text(), {}, {}, 2, "",
                                                                                            "");
    }
    const ns::Date now = ns::Date::now();
    for (int priority : {0, 1, 2}) {
        for (const auto& row : BootImageCommand::searchNotOutOfDateByPriority(priority)) {
            (void)row.isCurrent(now);
        }
        (void)BootImageCommand::searchNotOutOfDateExceptPriority(priority);
    }
    for (const auto& row : BootImageCommand::searchAll()) {
        if (row.name.empty()) {
            std::abort();
        }
        BootImageCommand::deleteByName(row.name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)fuzzsupport::sandboxFolder();
    auto json = ns::JSONSerialization::parse(std::span<const std::uint8_t>(data, size), true);
    if (!json) {
        return 0;
    }
    if (auto envelope = NQJSONModel::modelWithJSON<NQDataModel>(*json)) {
        writeTable(envelope->body());
    }
    writeTable(*json);
    return 0;
}
