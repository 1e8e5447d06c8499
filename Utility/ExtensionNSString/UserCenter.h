#pragma once

// Checks of what the user typed into an account form (e-mail, mainland mobile number, password, digits) and the
// e-mail completions offered while an address is typed. Texts are UTF-8; a blank text (see isBlankString) passes
// no check. Patterns are ICU regular expressions; a text passes when the first match in it is not blank.
//
// Threads: any thread. Pure functions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

bool isValidNumber(std::string_view text);      // digits only
bool isValidEmail(std::string_view text);       // check_email_format of the text without surrounding white space
bool isValidPhoneNumber(std::string_view text); // 11 digits beginning 13, 145-147, 15 (not 154) or 18
bool isValidPassword(std::string_view text);    // 6 to 16 ASCII letters and digits
bool isValidUserName(std::string_view text);    // an e-mail address or a mobile number

// "name@domain" for each known mail domain that begins with what follows the first "@" (any case; all of them
// when nothing follows). nullopt without an "@" or without a name before it.
std::optional<std::vector<std::string>> getFilterEmailDictionary(std::string_view typed);

// The byte-level e-mail check: nullopt when the address is acceptable, else the message why not ("邮箱不能为空",
// "邮箱的总长度不能超过64位", "邮箱的格式错误", "邮箱中存在非法的或不可控制的字符"). A null pointer is the empty
// address.
std::optional<std::string> check_email_format(const char* email);
