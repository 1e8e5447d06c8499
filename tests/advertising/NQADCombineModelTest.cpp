/*
 * Checks how a combine answer is judged from its fields, and that the shared advertise manager
 * turns down type 8 with no view and no naming.
 */
#include "advertising/NQADCombineModel.h"

#include "advertising/NQAdvertiseManager.h"

#include <gtest/gtest.h>

namespace {

TEST(NQADCombineModelTest, MergeOutcome) {
    // Success takes a nonzero entry in "ahs" or "ats", a "vs" of 1 as text or number, and a
    // nonempty "muri". In the second row the 2 in "0,2" is enough; each failing row breaks one of
    // these, and the last has no answer at all.
    const struct {
        ns::Value answer;
        bool failed;
    } cases[] = {
        {ns::Value::dictionaryOf({{"ahs", "1,0"}, {"ats", ""}, {"vs", "1"}, {"muri", "http://m/x.m3u8"}}), false},
        {ns::Value::dictionaryOf({{"ahs", "0"}, {"ats", "0,2"}, {"vs", 1}, {"muri", "http://m/x.m3u8"}}), false},
        {ns::Value::dictionaryOf({{"ahs", "0,0"}, {"ats", "0"}, {"vs", "1"}, {"muri", "http://m/x.m3u8"}}), true},
        {ns::Value::dictionaryOf({{"ahs", "1"}, {"vs", "0"}, {"muri", "http://m/x.m3u8"}}), true},
        {ns::Value::dictionaryOf({{"ahs", "1"}, {"vs", " "}, {"muri", "http://m/x.m3u8"}}), true},
        {ns::Value::dictionaryOf({{"ahs", "1"}, {"vs", "1"}, {"muri", ""}}), true},
        {ns::Value(), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NQADCombineModel(c.answer).isCombineFailed(), c.failed) << c.answer.description();
    }
    // Indexes count from 0: the 3 at index 2 passes as nonzero, and index 3 lies past the end and
    // reads as no success.
    const NQADCombineModel model(ns::Value::dictionaryOf({{"ahs", "1,0,3"}}));
    EXPECT_TRUE(model.isAhsSuccess(0));
    EXPECT_FALSE(model.isAhsSuccess(1));
    EXPECT_TRUE(model.isAhsSuccess(2));
    EXPECT_FALSE(model.isAhsSuccess(3));
}

TEST(NQAdvertiseManagerTest, TheAlertNamingTypeHasNoView) {
    const auto manager = NQAdvertiseManager::sharedManager();
    EXPECT_EQ(manager, NQAdvertiseManager::sharedManager());
    EXPECT_FALSE(manager->requestADWithType(8, ns::Value()));
    EXPECT_EQ(manager->getAdViewWithType(8), nullptr);
    EXPECT_EQ(manager->getAdNamingWithType(8), std::nullopt);
}

} // namespace
