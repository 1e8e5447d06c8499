/*
 * Parses JSON texts into a RecommendModel and checks what counts as a list. A body without an
 * array under "r" gives no model, while a bad element inside the array costs only itself: it keeps
 * its index and its place in the count.
 */
#include "Player/code/Detail/Cells/RecommendModel.h"

#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes a default Value, so it shows up as a missing model.
std::shared_ptr<RecommendModel> build(const std::string& json) {
    auto value = ns::JSONSerialization::parse(json, true);
    return NQJSONModel::modelWithJSON<RecommendModel>(value ? *value : ns::Value());
}

const std::string kEntry = R"({"id":"100002","title":"孤城传奇","subname":"s","type":"1","pidname":"p","jump":"01",
                               "picST":"http://img.test/st.png"})";

TEST(RecommendModelTest, BuildsOnlyWithAListUnderR) {
    for (const char* body : {"{}", R"({"r":null})", R"({"r":"x"})", R"({"r":{"id":"1"}})", "[]", R"("r")"}) {
        EXPECT_FALSE(build(body)) << body;
    }
    auto empty = build(R"({"r":[]})");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_TRUE(empty->r().empty());
    EXPECT_FALSE(empty->itemAt(0));
}

// Elements are built when first read: a good one once (the same item on every read), one that does not fit reads
// as absent every time, and neither spoils its neighbours.
TEST(RecommendModelTest, BuildsEachEntryOnDemandAndKeepsTheGoodOnes) {
    // Element 1 lacks "type", and 2 and 3 are not objects. Element 4 has no picture but every
    // other field, so pictures are optional.
    auto model = build(R"({"r":[)" + kEntry + R"(,{"id":"2","title":"缺类型","subname":"s","pidname":"p","jump":"1"},
                                  "text",7,{"id":"3","title":"无海报","subname":"","type":"3","pidname":"","jump":0}]})");
    ASSERT_TRUE(model);
    ASSERT_EQ(model->count(), 5u);
    const auto first = model->itemAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, model->itemAt(0));
    EXPECT_EQ(first->title(), "孤城传奇");
    EXPECT_TRUE(first->jump()); // "01" reads as 1
    EXPECT_EQ(first->picST(), "http://img.test/st.png");
    EXPECT_FALSE(first->picHT());
    for (std::size_t i : {1u, 2u, 3u}) {
        EXPECT_FALSE(model->itemAt(i)) << i;
        EXPECT_FALSE(model->itemAt(i)) << i; // tried again, still absent
    }
    const auto last = model->itemAt(4);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->type(), "3");
    EXPECT_FALSE(last->jump());
    EXPECT_FALSE(model->itemAt(5));
    // The whole list keeps positions: absent elements stay as empty pointers, so indexes agree
    // with itemAt().
    const auto all = model->r();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0], first);
    EXPECT_FALSE(all[1]);
    EXPECT_EQ(all[4], last);
}

} // namespace
