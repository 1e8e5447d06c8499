#include "Utility/ExtensionNSString/UserCenter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kEmpty = "邮箱不能为空";
constexpr const char* kTooLong = "邮箱的总长度不能超过64位";
constexpr const char* kForm = "邮箱的格式错误";
constexpr const char* kIllegal = "邮箱中存在非法的或不可控制的字符";

TEST(UserCenterTest, EmailCheckMessages) {
    const std::string longLocal(56, 'a');
    struct Case {
        std::string email;
        const char* message; // nullptr: acceptable
    };
    const Case cases[] = {
        {"a@b.com", nullptr},
        {"first.last@mail.example.cn", nullptr},
        {"ab@cd.info", nullptr},
        {longLocal + "@abc.com", nullptr},   // 64 bytes
        {longLocal + "a@abc.com", kTooLong}, // 65 bytes, form right
        {"", kForm},
        {"@b.com", kForm},                                               // at sign at position 0
        {"abc.com", kForm},                                              // no at sign
        {"a@.com", kForm},                                               // dot directly after the at sign
        {"a@b.c", kForm},                                                // one character after the last dot
        {"a@b.comcn", kForm},                                            // five characters after the last dot
        {"a@b@c.com", kForm},                                            // two at signs
        {"a.b@com", kForm},                                              // last dot before the at sign
        {"a@b.com ", kIllegal},                                          // a space after a complete address
        {"a@b.com\n", kIllegal},                                         // a newline likewise
        {"a@b.com中", kIllegal},                                         // a byte of 128 or above
        {"中a@b.com", kForm},                                            // the scan stops at position 0
        {"a b@c.com", kForm},                                            // stops before the at sign
        {longLocal + "@abc.com" + " " + std::string(10, 'x'), kIllegal}, // long, but the scan stopped at 64
    };
    for (const auto& c : cases) {
        const auto message = check_email_format(c.email.c_str());
        if (c.message == nullptr) {
            EXPECT_EQ(message, std::nullopt) << c.email;
        } else {
            EXPECT_EQ(message, c.message) << c.email;
        }
    }
    EXPECT_EQ(check_email_format(nullptr), kEmpty);
}

TEST(UserCenterTest, AccountFieldChecks) {
    struct Case {
        std::string text;
        bool number;
        bool email;
        bool phone;
        bool password;
    };
    const Case cases[] = {
        {"13812345678", true, false, true, true},
        {"14512345678", true, false, true, true},
        {"14812345678", true, false, false, true},
        {"15012345678", true, false, true, true},
        {"15412345678", true, false, false, true},
        {"18912345678", true, false, true, true},
        {"17012345678", true, false, false, true},
        {"1381234567", true, false, false, true},   // 10 digits
        {"138123456789", true, false, false, true}, // 12 digits
        {"+8613812345678", false, false, false, false},
        {"a@b.com", false, true, false, false},
        {"  a@b.com\t", false, true, false, false}, // spaces and tabs are trimmed
        {"a@b.com\n", false, false, false, false},  // a newline is not
        {"abc12", false, false, false, false},      // 5 characters
        {"abc123", false, false, false, true},
        {"abcdefghij123456", false, false, false, true},   // 16
        {"abcdefghij1234567", false, false, false, false}, // 17
        {"abc123!", false, false, false, false},
        {"密码密码密码", false, false, false, false},
        {"", false, false, false, false},
        {"   ", false, false, false, false},
        {"(null)", false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidNumber(c.text), c.number) << c.text;
        EXPECT_EQ(isValidEmail(c.text), c.email) << c.text;
        EXPECT_EQ(isValidPhoneNumber(c.text), c.phone) << c.text;
        EXPECT_EQ(isValidPassword(c.text), c.password) << c.text;
        EXPECT_EQ(isValidUserName(c.text), c.email || c.phone) << c.text;
    }
}

TEST(UserCenterTest, EmailCompletions) {
    using List = std::vector<std::string>;
    EXPECT_EQ(getFilterEmailDictionary("name@"),
              (List{"name@163.com", "name@sina.com", "name@qq.com", "name@sohu.com", "name@126.com", "name@gmail.com",
                    "name@hotmail.com", "name@yahoo.com"}));
    EXPECT_EQ(getFilterEmailDictionary("name@ "), getFilterEmailDictionary("name@"));
    EXPECT_EQ(getFilterEmailDictionary("name@q"), (List{"name@qq.com"}));
    EXPECT_EQ(getFilterEmailDictionary("张@S"), (List{"张@sina.com", "张@sohu.com"}));
    EXPECT_EQ(getFilterEmailDictionary("a@1"), (List{"a@163.com", "a@126.com"}));
    EXPECT_EQ(getFilterEmailDictionary("a@GMAIL.COM"), (List{"a@gmail.com"}));
    EXPECT_EQ(getFilterEmailDictionary("a@gmail.com.cn"), List{}); // longer than every domain
    EXPECT_EQ(getFilterEmailDictionary("a@x"), List{});
    EXPECT_EQ(getFilterEmailDictionary("a@q@"), List{}); // what follows the first at sign is "q@"
    EXPECT_EQ(getFilterEmailDictionary("name"), std::nullopt);
    EXPECT_EQ(getFilterEmailDictionary("@qq"), std::nullopt);
    EXPECT_EQ(getFilterEmailDictionary(" @qq"), std::nullopt);
}

} // namespace
