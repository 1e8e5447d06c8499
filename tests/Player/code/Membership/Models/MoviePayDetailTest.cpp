// The album's charge terms as the album-pay answer's body gives them: which kind of paid film the charge type
// makes, the texts kept as they came.

#include "Player/code/Membership/Models/MoviePayDetail.h"

#include "platform/foundation/JSONSerialization.h"

#include <gtest/gtest.h>

namespace {

// A charge type of 1 or 2 makes a membership film and 0 a single-sale film, whether the answer
// sends it as a number or as text. Whatever else comes, be it another number, blank text, "1a", an
// array or no key at all, reads as -1, for which both questions answer false. A film is thus never
// taken for a single sale because its charge type could not be read.
TEST(MoviePayDetail, TheChargeTypeMakesAMembershipOrASingleSaleFilm) {
    const struct {
        const char* body;
        int allowMonth;
        bool month;
        bool single;
    } cases[] = {
        {R"({"chargetype": "1"})", 1, true, false},
        {R"({"chargetype": "2"})", 2, true, false},
        {R"({"chargetype": 2})", 2, true, false},
        {R"({"chargetype": "0"})", 0, false, true},
        {R"({"chargetype": 0})", 0, false, true},
        {R"({"chargetype": "-1"})", -1, false, false},
        {R"({"chargetype": "3"})", -1, false, false},
        {R"({"chargetype": ""})", -1, false, false},
        {R"({"chargetype": " "})", -1, false, false},
        {R"({"chargetype": "x"})", -1, false, false},
        {R"({"chargetype": "1a"})", -1, false, false},
        {R"({"chargetype": [1]})", -1, false, false},
        {R"({})", -1, false, false},
    };
    for (const auto& c : cases) {
        // The parse result is dereferenced as it comes, so the body of a new case must be valid
        // JSON; odd input belongs in the value of the key.
        const MoviePayDetail terms(*ns::JSONSerialization::parse(c.body));
        EXPECT_EQ(terms.allowMonth(), c.allowMonth) << c.body;
        EXPECT_EQ(terms.isPayForMonth(), c.month) << c.body;
        EXPECT_EQ(terms.isPayForSingle(), c.single) << c.body;
    }
}

// The price comes from "chargeflatform" and the days from "validDays". Each is held as text and
// also offered as a number, so the JSON number 2 reads back as both "2" and 2.
TEST(MoviePayDetail, PriceAndDaysAreKeptAsTheirTexts) {
    const MoviePayDetail terms(
        *ns::JSONSerialization::parse(R"({"chargetype": "0", "chargeflatform": "5.5", "validDays": 2})"));
    EXPECT_EQ(terms.singlePriceText(), "5.5");
    EXPECT_FLOAT_EQ(terms.singlePrice(), 5.5F);
    EXPECT_EQ(terms.payDateText(), "2");
    EXPECT_EQ(terms.payDate(), 2);
    // A null value stands for an answer without terms: the price text is absent rather than empty,
    // and the days fall back to 0.
    const MoviePayDetail none{ns::Value()};
    EXPECT_FALSE(none.singlePriceText());
    EXPECT_EQ(none.payDate(), 0);
}

// The playing-right record takes its three texts (a number as its text) and refuses an answer missing one.
TEST(MovieCanPlayDetail, TakesItsThreeTextsAndRefusesAnAnswerWithoutOne) {
    // A null or an array under one of the keys counts the same as a missing key, while a number is
    // accepted.
    const struct {
        const char* body;
        bool made;
    } cases[] = {
        {R"({"status": "1", "ticketSize": "3", "isUserBought": "0"})", true},
        {R"({"status": 2, "ticketSize": 0, "isUserBought": "1"})", true},
        {R"({"status": "1", "ticketSize": "3"})", false},
        {R"({"status": "1", "isUserBought": "0"})", false},
        {R"({"ticketSize": "3", "isUserBought": "0"})", false},
        {R"({"status": null, "ticketSize": "3", "isUserBought": "0"})", false},
        {R"({"status": ["1"], "ticketSize": "3", "isUserBought": "0"})", false},
    };
    for (const auto& c : cases) {
        // A refusal shows as a null pointer from modelWithJSON, not as a record with gaps.
        const auto record = NQJSONModel::modelWithJSON<MovieCanPlayDetail>(*ns::JSONSerialization::parse(c.body));
        EXPECT_EQ(record != nullptr, c.made) << c.body;
    }
    const auto record = NQJSONModel::modelWithJSON<MovieCanPlayDetail>(
        *ns::JSONSerialization::parse(R"({"status": 2, "ticketSize": "3", "isUserBought": "0"})"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status(), "2");
    EXPECT_EQ(record->ticketSize(), "3");
    EXPECT_EQ(record->isUserBought(), "0");
}

} // namespace
