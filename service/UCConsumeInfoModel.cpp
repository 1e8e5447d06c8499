/*
 * Fills a record of optional texts from JSON and turns them into numbers only when an order or a
 * state is asked for. Both of these results take the payment state from statusName_, not from
 * status_.
 */
#include "service/UCConsumeInfoModel.h"

#include "platform/foundation/Date.h"
#include "platform/foundation/Strings.h"
#include "service/NQOrderInfo.h"

#include <cmath>
#include <string_view>

namespace {

const std::string& textOr(const OptionalText& text) {
    // Static, so that the reference returned for an absent text stays valid after the call.
    static const std::string empty;
    return text ? *text : empty;
}

bool isAnyOf(const OptionalText& text, std::initializer_list<std::string_view> values) {
    for (std::string_view value : values) {
        // An absent text equals none of the values, so an order without a type takes the film
        // branch below.
        if (text == value) {
            return true;
        }
    }
    return false;
}

} // namespace

bool UCConsumeInfoModel::readJSON(Reader& reader) {
    const std::pair<std::string_view, OptionalText*> fields[] = {
        {"status", &status_},
        {"userName", &userName_},
        {"orderId", &orderId_},
        {"orderType", &orderType_},
        {"orderFrom", &orderFrom_},
        {"aid", &aid_},
        {"aid2", &aid2_},
        {"orderName", &orderName_},
        {"aidName", &aidName_},
        {"moneyName", &moneyName_},
        {"money", &money_},
        {"statusName", &statusName_},
        {"createTime", &createTime_},
        {"cancelTime", &cancelTime_},
        {"videoId", &videoId_},
        {"payType", &payType_},
        {"pakBuyCount", &pakBuyCount_},
        {"payChannel", &payChannel_},
        {"payTime", &payTime_},
        {"subOrderFrom", &subOrderFrom_},
        {"userId", &userId_},
        {"userIp", &userIp_},
    };
    for (const auto& [key, field] : fields) {
        // Stops at the first failed read; the fields before it are already filled by then.
        if (!reader.text(key, *field, true)) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<NQOrderInfo> UCConsumeInfoModel::getOrderInfo() const {
    auto order = std::make_shared<NQOrderInfo>();
    if (isAnyOf(orderType_, {"1", "2"})) {
        order->setPtype("1");
        order->setPid(videoId_);
        order->setProductName("悦映会员" + textOr(orderName_) + "服务");
    } else {
        order->setPtype("2");
        order->setPid(orderType_.value_or(""));
        order->setProductName(orderName_);
    }
    order->setOrderId(orderId_);
    // The cast comes before the division to keep the tenth: "155" gives 15.5, where whole numbers
    // would give 15.
    order->setSinglePrice(static_cast<float>(ns::intValue(textOr(money_))) / 10);
    const double cancel = ns::doubleValue(textOr(cancelTime_));
    const double seconds = (cancel - ns::doubleValue(textOr(createTime_))) / 1000;
    // The expiry is set only when the cancel time lies after the creation time; otherwise both
    // expiry fields stay as the new order has them.
    if (seconds > 0 && std::isfinite(seconds)) {
        // Whole-number division drops the milliseconds: "1700000000999" becomes second 1700000000.
        order->setDateExpired(
            ns::Date::fromSecondsSince1970(static_cast<double>(ns::integerValue(textOr(cancelTime_)) / 1000)));
        // Whole days, rounded down: 90000 seconds give 1. The cap is the largest int, since
        // casting a greater double to int is undefined.
        order->setPeriodOfValidity(static_cast<int>(std::min(seconds / 86400, 2147483647.0)));
    }
    if (isAnyOf(statusName_, {"-1", "-2"})) {
        order->setIsExpired(true);
    } else if (isAnyOf(statusName_, {"1", "2"})) {
        order->setIsPaySuccess(true);
    }
    return order;
}

std::string UCConsumeInfoModel::getItemConsumpStatus() const {
    const int state = ns::intValue(textOr(statusName_));
    const int type = ns::intValue(textOr(orderType_));
    // Goes by sign, where getOrderInfo compares the exact texts: "-5" counts as expired here but
    // not there.
    if (state < 0) {
        return "2";
    }
    if (state >= 1) {
        return type == 0 || type == 1 ? "1" : "-1";
    }
    return "0";
}
