/*
 * Checks MD5 digests, base64 both ways, fresh UUIDs and hex text against fixed vectors and format
 * rules. The digest and the encoder take either a text or a span of bytes, and the casts in the
 * calls pick which. Decoding answers an optional, so a valid but empty result stays distinct from
 * refused input.
 */
#include "platform/foundation/Crypto.h"

#include "platform/foundation/RegularExpression.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace {

TEST(CryptoTest, Md5Vectors) {
    // The explicit length of 7 keeps the NUL and the "def" in the string. Its digest still equals
    // that of "abc", which shows where the text form stops.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
        {std::string("abc\0def", 7), "900150983cd24fb0d6963f7d28e17f72"}, // a text stops at its first NUL
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(ns::md5Hex(std::string_view(text)), hex);
    }
    const std::vector<std::uint8_t> bytes = {'a', 'b', 'c', 0, 'd'};
    // Data digests every byte, NULs included.
    EXPECT_EQ(ns::md5Hex(std::span<const std::uint8_t>(bytes)), "8e108aa8729ef4b71516b96a146593bf");
}

TEST(CryptoTest, Base64StandardPaddedWithoutLineBreaks) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xff\xfe\xfd", "//79"}, // '+' and '/' of the standard alphabet
        {"\xfb\xff", "+/8="},
    };
    // Runs each pair in both directions; the decoded bytes must give the plain text back exactly.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(ns::base64Encode(std::string_view(plain)), encoded);
        const auto decoded = ns::base64Decode(encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // 200 bytes become 67 groups of four, 268 characters, long enough to show the line breaks of
    // encoders that wrap at 64 or 76.
    const std::string longText(200, 'x');
    EXPECT_EQ(ns::base64Encode(std::string_view(longText)).find('\n'), std::string::npos);
    EXPECT_EQ(ns::base64Decode("Zm9v\nYmFy"), (std::vector<std::uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
    EXPECT_EQ(ns::base64Decode("Zm8"), (std::vector<std::uint8_t>{'f', 'o'})); // unpadded
    EXPECT_FALSE(ns::base64Decode("Zm9v!"));
    // One character carries only 6 bits, too few for a byte.
    EXPECT_FALSE(ns::base64Decode("Z"));
    EXPECT_FALSE(ns::base64Decode("Zg==Zg=="));
    EXPECT_FALSE(ns::base64Decode("Zg==="));
}

TEST(CryptoTest, Base64DecodeChecksPaddingAndAlphabet) {
    using Bytes = std::vector<std::uint8_t>;
    // An empty Bytes means accepted with no content, nullopt means refused. Padding may be left
    // out whole, as in "AA", but not in part, as in "Zg=". In "Zh==" the two characters give 12
    // bits: the first 8 are 'f' and the last 4, 0001, are dropped.
    const std::pair<std::string, std::optional<Bytes>> cases[] = {
        {"", Bytes{}},
        {"  \r\n", Bytes{}},
        {"AA==", Bytes{0}}, // padding is not decoded as zero bytes
        {"AAA=", Bytes{0, 0}},
        {"AAAA", Bytes{0, 0, 0}},
        {"AA", Bytes{0}},
        {" Zm9v YmE= \n", Bytes{'f', 'o', 'o', 'b', 'a'}},
        {"Zh==", Bytes{'f'}}, // left-over bits are dropped
        {"Zm9v-", std::nullopt},
        {"-Zm9v", std::nullopt},
        {"Zm9v_", std::nullopt},
        {"Zm9v.", std::nullopt},
        {std::string("Zm9v\0", 5), std::nullopt},
        {"Zm9v\xc3\xa9", std::nullopt},
        {"Zm=9v", std::nullopt},
        {"Zg=", std::nullopt},
        {"Zm9v=", std::nullopt},
        {"=", std::nullopt},
        {"====", std::nullopt},
        {"Zm9vY", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ns::base64Decode(text), expected) << text;
    }
}

TEST(CryptoTest, Base64RoundTripsLargeBinary) {
    // Larger than one library call's share, with a length that needs padding.
    std::vector<std::uint8_t> bytes(3 * (1 << 20) + 4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A fixed pattern that varies from byte to byte, so a lost or swapped block would show in
        // the comparison, and every run sees the same data.
        bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    const std::string encoded = ns::base64Encode(std::span<const std::uint8_t>(bytes));
    // 3145732 bytes make 1048578 groups, the last one begun but not full, so 4194312 characters.
    // One byte is left over after the full groups of three, hence the two '=' at the end.
    EXPECT_EQ(encoded.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(encoded.substr(encoded.size() - 2), "==");
    EXPECT_EQ(ns::base64Decode(encoded), bytes);
}

TEST(CryptoTest, UuidsAreUpperCaseVersion4AndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string uuid = ns::newUUIDString();
        // The fixed 4 is the version digit, and 8, 9, A or B opens the variant group. The whole
        // string must match, so braces or lower-case letters fail.
        EXPECT_TRUE(ns::RegularExpression::matchesWhole(
            uuid, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))
            << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 50u);
    // Unlike the UUIDs, hex text is in lower case, and each byte keeps both digits: 0x0F gives
    // "0f".
    EXPECT_EQ(ns::hexString(std::vector<std::uint8_t>{0x00, 0xAB, 0x0F}), "00ab0f");
}

} // namespace
