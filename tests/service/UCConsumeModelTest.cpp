// The user's order list and the order a record pays again.

#include "service/UCConsumeModel.h"

#include "platform/foundation/JSONSerialization.h"
#include "service/NQOrderInfo.h"

#include <gtest/gtest.h>

namespace {

// A text that does not parse is reported with the text itself, yet the caller still gets a null
// value, so the test runs on to its own checks instead of ending here.
ns::Value json(const std::string& text) {
    auto value = ns::JSONSerialization::parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

// The fields are pasted between the braces of a single entry, so they come as bare key and value
// pairs. The total is supplied here because the list is refused without one.
std::shared_ptr<UCConsumeInfoModel> record(const std::string& fields) {
    auto model = UCConsumeModel::fromAnswer(json(R"({"total": 1, "data": [{)" + fields + "}]}"));
    EXPECT_TRUE(model && model->data() && model->data()->size() == 1) << fields;
    return model && model->data() && !model->data()->empty() ? model->data()->front() : nullptr;
}

TEST(UCConsumeModel, TheListNeedsItsTotal) {
    EXPECT_FALSE(UCConsumeModel::fromAnswer(json(R"({"data": []})")));
    auto empty = UCConsumeModel::fromAnswer(json(R"({"total": "0"})"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->data());
    EXPECT_EQ(empty->total(), "0");
    // One field of the wrong kind, here an array for the money, refuses the whole answer and not
    // just its entry.
    EXPECT_FALSE(UCConsumeModel::fromAnswer(json(R"({"total": 1, "data": [{"money": ["1"]}]})")));
    auto two = UCConsumeModel::fromAnswer(json(R"({"total": 2, "data": [{"orderId": "a"}, {"orderId": 7}]})"));
    ASSERT_TRUE(two && two->data());
    EXPECT_EQ(two->data()->at(0)->orderId(), "a");
    EXPECT_EQ(two->data()->at(1)->orderId(), "7");
}

TEST(UCConsumeModel, OrderOfARecord) {
    // The times are in milliseconds and 216,000,000 apart, which is 216,000 seconds or 2.5 days;
    // the period drops the half. The expiry date is the cancel time divided by 1000.
    auto membership = record(R"("orderType": "1", "videoId": "p2", "orderName": "1个月", "orderId": "QZ1",
                                "money": "12.5", "createTime": "1700000000000", "cancelTime": "1700216000000",
                                "statusName": "2")");
    auto order = membership->getOrderInfo();
    EXPECT_EQ(order->ptype(), "1");
    EXPECT_EQ(order->pid(), "p2");
    EXPECT_EQ(order->productName(), "悦映会员1个月服务");
    EXPECT_EQ(order->orderId(), "QZ1");
    EXPECT_FLOAT_EQ(order->singlePrice(), 1.2F);
    EXPECT_EQ(order->periodOfValidity(), 2); // 2.5 days
    ASSERT_TRUE(order->dateExpired());
    EXPECT_EQ(order->dateExpired()->timeIntervalSince1970(), 1700216000);
    EXPECT_TRUE(order->isPaySuccess());
    EXPECT_FALSE(order->isExpired());
    EXPECT_EQ(order->movieTitle(), std::nullopt);

    // For order type 3 the pid is the order type, not the video id "v", and the name stays
    // unwrapped. Equal times give a period of 0 and no expiry date.
    auto film = record(R"("orderType": "3", "videoId": "v", "orderName": "片", "createTime": "5", "cancelTime": "5",
                          "statusName": "-2")");
    order = film->getOrderInfo();
    EXPECT_EQ(order->ptype(), "2");
    EXPECT_EQ(order->pid(), "3");
    EXPECT_EQ(order->productName(), "片");
    EXPECT_FLOAT_EQ(order->singlePrice(), 0);
    EXPECT_EQ(order->periodOfValidity(), 0);
    EXPECT_FALSE(order->dateExpired());
    EXPECT_TRUE(order->isExpired());
    EXPECT_FALSE(order->isPaySuccess());

    // Times far beyond any integer range must still yield an order; status "0" is neither paid nor
    // expired.
    order = record(R"("statusName": "0", "cancelTime": "1e300", "createTime": "-1e300")")->getOrderInfo();
    EXPECT_FALSE(order->isExpired());
    EXPECT_FALSE(order->isPaySuccess());
}

TEST(UCConsumeModel, StateCodes) {
    // Each row holds the status, the order type and the expected code. The type matters too:
    // status "1" gives "1" with type "0" but "-1" with type "2".
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"-1", "1", "2"}, {"1", "0", "1"}, {"2", "1", "1"}, {"1", "2", "-1"}, {"0", "1", "0"}, {"", "", "0"},
    };
    for (const auto& [status, type, code] : cases) {
        auto r = record(std::string(R"("statusName": ")") + status + R"(", "orderType": ")" + type + "\"");
        EXPECT_EQ(r->getItemConsumpStatus(), code) << status << " " << type;
    }
}

} // namespace
