/*
 * Follows the login state through SettingManager as it is written, read back, moved from older
 * storage and cleared at logout. The user record, the name and the switches live in the defaults,
 * while the password and the TV token belong in the keychain. Login and VIP status are not stored
 * by these setters but worked out from the user record at each reading. Many checks look at the
 * defaults file as well as at memory, so it matters which setters flush by themselves and which
 * wait for a synchronize.
 */
#include "Utility/SettingManager.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/ScopedOverride.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using SM = SettingManager;

// A keychain that cannot answer (no secret service, unwritable folder).
class DeadStore : public ns::Keychain::Store {
public:
    // An empty lookup stands for an item that was not found, so a password read goes on to the
    // copy in the defaults.
    Lookup find(ns::Keychain::ItemClass, const std::string&) override { return {}; }
    // Reporting failure here is what makes the password setter return false and keeps the old copy
    // from being deleted.
    bool store(ns::Keychain::ItemClass, const std::string&, const std::string&) override { return false; }
    bool remove(ns::Keychain::ItemClass, const std::string&) override { return false; }
    std::string name() const override { return "dead"; }
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own sandbox
// and no login data from the test before.
class LoginStateTest : public ::testing::Test {
protected:
    // Opens a second UserDefaults on the same file, so it sees what was written to disk and not
    // what is still pending in memory. A missing key comes back as an absent value, for which
    // exists() is false.
    ns::Value fromDisk(const std::string& key) const {
        return ns::UserDefaults(sandbox.defaults()->path()).objectForKey(key).value_or(ns::Value());
    }
    // Returns the raw file, so that a secret can be searched for anywhere in it and not just under
    // its expected key.
    std::string defaultsFileText() const {
        std::ifstream in(sandbox.defaults()->path());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // An older version's clear-text copy, on disk.
    void leaveLegacyPassword(const std::string& secret) const {
        // Writes to the defaults directly because the SettingManager setter would put the password
        // into the keychain. The flush puts the copy on disk, so a later check can prove that its
        // removal got there too.
        sandbox.defaults()->setObject(secret, SM::kUserCenterPasswordKey);
        sandbox.defaults()->synchronize();
    }

    ns::testing::TempSandbox sandbox;
};

TEST_F(LoginStateTest, LoggedOutReadings) {
    EXPECT_TRUE(SM::userCenterUserInfo().isAbsent());
    EXPECT_EQ(SM::userCenterUserName(), std::nullopt);
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);
    EXPECT_EQ(SM::userCenterTVToken(), "");
    // With nothing stored the automatic login counts as on, so a test that wants to see a stored
    // value has to store false.
    EXPECT_TRUE(SM::userCenterAutoLoginFlag());
    EXPECT_EQ(SM::alreadyLoginNickName(), "");
    EXPECT_EQ(SM::alreadyLoginUserName(), "");
    EXPECT_EQ(SM::alreadyLoginUserID(), "");
    EXPECT_FALSE(SM::isUserLogin());
    EXPECT_FALSE(SM::isVipUser());
    EXPECT_FALSE(SM::isSeniorVipUser());
}

TEST_F(LoginStateTest, ReadingsOfTheUserRecord) {
    using D = ns::Value;
    const auto senior = D::dictionaryOf({{"vipType", 2}});
    struct Case {
        const char* what;
        ns::Value record;
        const char* nick;
        const char* user;
        bool login;
        bool vip;
        bool seniorVip;
    };
    // Login needs a uid that is a real text: "(null)" and the number 42 do not count. The nickname
    // falls back to the username when blank. VIP status depends on isvip alone, so a record
    // without a uid can be VIP and yet not logged in. Senior status needs isvip as well as vipType
    // 2, either in a vipinfo dictionary or in the first entry of a vipinfo array; a later entry is
    // not looked at.
    const Case cases[] = {
        {"full record", D::dictionaryOf({{"uid", "u1"}, {"username", "abc"}, {"nickname", "小明"}, {"isvip", "1"}}),
         "小明", "abc", true, true, false},
        {"blank nickname", D::dictionaryOf({{"uid", "u1"}, {"username", "abc"}, {"nickname", " "}}), "abc", "abc", true,
         false, false},
        {"(null) uid", D::dictionaryOf({{"uid", "(null)"}, {"nickname", "n"}}), "n", "", false, false, false},
        {"numeric uid is not a text", D::dictionaryOf({{"uid", 42}}), "", "", false, false, false},
        {"empty record", D::emptyDictionary(), "", "", false, false, false},
        {"isvip number 1", D::dictionaryOf({{"uid", "u"}, {"isvip", 1}}), "", "", true, true, false},
        {"isvip true", D::dictionaryOf({{"uid", "u"}, {"isvip", true}}), "", "", true, true, false},
        {"isvip 0", D::dictionaryOf({{"uid", "u"}, {"isvip", "0"}, {"vipinfo", senior}}), "", "", true, false, false},
        {"isvip null", D::dictionaryOf({{"isvip", D::null()}, {"vipinfo", senior}}), "", "", false, false, false},
        {"senior as a dictionary", D::dictionaryOf({{"isvip", "1"}, {"vipinfo", senior}}), "", "", false, true, true},
        {"senior first in an array",
         D::dictionaryOf({{"isvip", 1}, {"vipinfo", D::arrayOf({senior, D::dictionaryOf({{"vipType", 1}})})}}), "", "",
         false, true, true},
        {"senior only second",
         D::dictionaryOf({{"isvip", 1}, {"vipinfo", D::arrayOf({D::dictionaryOf({{"vipType", 1}}), senior})}}), "", "",
         false, true, false},
        {"vipType as text", D::dictionaryOf({{"isvip", 1}, {"vipinfo", D::dictionaryOf({{"vipType", "2"}})}}), "", "",
         false, true, true},
        {"empty vipinfo array", D::dictionaryOf({{"isvip", 1}, {"vipinfo", D::emptyArray()}}), "", "", false, true,
         false},
        {"vipinfo text", D::dictionaryOf({{"isvip", 1}, {"vipinfo", "2"}}), "", "", false, true, false},
        {"first entry not a dictionary", D::dictionaryOf({{"isvip", 1}, {"vipinfo", D::arrayOf({2})}}), "", "", false,
         true, false},
    };
    for (const auto& c : cases) {
        // Each record replaces the one before it completely, so no field of an earlier case can
        // influence a later one.
        SM::setUserCenterUserInfo(c.record);
        EXPECT_EQ(SM::userCenterUserInfo(), c.record) << c.what;
        EXPECT_EQ(SM::alreadyLoginNickName(), c.nick) << c.what;
        EXPECT_EQ(SM::alreadyLoginUserName(), c.user) << c.what;
        EXPECT_EQ(SM::isUserLogin(), c.login) << c.what;
        EXPECT_EQ(SM::isVipUser(), c.vip) << c.what;
        EXPECT_EQ(SM::isSeniorVipUser(), c.seniorVip) << c.what;
    }
}

TEST_F(LoginStateTest, RecordIsKeptOnDiskAsAnArchive) {
    const auto record = ns::Value::dictionaryOf({{"uid", "u1"}, {"vipinfo", ns::Value::arrayOf({1, "a"})}});
    SM::setUserCenterUserInfo(record);
    // The setter has flushed by itself, as no synchronize comes before this check. The record is
    // kept as one data value, not as a plain dictionary.
    EXPECT_TRUE(fromDisk(SM::kUserCenterUserInfoKey).isData());
    // Replaces the current defaults with an instance loaded from the file until the end of the
    // scope, so the readings below cannot be served from the old instance's memory.
    ns::ScopedOverride<ns::UserDefaults> reopened(std::make_shared<ns::UserDefaults>(sandbox.defaults()->path()));
    EXPECT_EQ(SM::userCenterUserInfo(), record);
    EXPECT_EQ(SM::alreadyLoginUserID(), "u1");
}

// The login token lives in the keychain only: a record that carries it is stored without it, and one an older
// version stored with it loses it at the first reading, on disk too.
TEST_F(LoginStateTest, TheRecordIsStoredWithoutTheLoginToken) {
    // Both tv_token and sso_tk have to go; the uid shows that the rest of the record is kept.
    const auto withToken = ns::Value::dictionaryOf({{"uid", "u1"}, {"tv_token", "t0k-9"}, {"sso_tk", "s5o"}});
    const auto without = ns::Value::dictionaryOf({{"uid", "u1"}});
    SM::setUserCenterUserInfo(withToken);
    EXPECT_EQ(SM::userCenterUserInfo(), without);

    // This general-purpose save does not strip the token keys, which makes it fit to plant a
    // record that still has them.
    SM::saveDictionaryToUserDefaultsForKey(withToken, SM::kUserCenterUserInfoKey); // as an older version did
    EXPECT_EQ(SM::userCenterUserInfo(), without);
    ns::ScopedOverride<ns::UserDefaults> reopened(std::make_shared<ns::UserDefaults>(sandbox.defaults()->path()));
    // Reads through the general getter, which does no stripping of its own here, so equality
    // proves that the reading above rewrote the stored record and flushed it.
    EXPECT_EQ(SM::getDictionaryFromUserDefaults(SM::kUserCenterUserInfoKey), without);
}

TEST_F(LoginStateTest, PasswordLivesInTheKeychainOnly) {
    EXPECT_TRUE(SM::setUserCenterPassword("s3cret-ü"));
    EXPECT_EQ(sandbox.keychain()->password(SM::kUserCenterPasswordKey), "s3cret-ü");
    EXPECT_EQ(SM::userCenterPassword(), "s3cret-ü");
    EXPECT_TRUE(SM::setUserCenterPassword("other"));
    EXPECT_EQ(SM::userCenterPassword(), "other");
    EXPECT_FALSE(sandbox.defaults()->hasKey(SM::kUserCenterPasswordKey));
    // Passing no value deletes the keychain item, and the deletion is reported as a success like a
    // normal write.
    EXPECT_TRUE(SM::setUserCenterPassword(std::nullopt));
    EXPECT_EQ(sandbox.keychain()->password(SM::kUserCenterPasswordKey), std::nullopt);
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);
}

// An older version kept the password in the defaults: the first read moves it into the keychain, with the
// in-memory store and with the file store.
TEST_F(LoginStateTest, LegacyPasswordMovesIntoTheKeychainOnce) {
    for (const bool fileStore : {false, true}) {
        SCOPED_TRACE(fileStore ? "file keychain" : "memory keychain");
        const std::string folder = sandbox.path("Library/Keychain");
        // The override lasts for one pass of the loop, so each kind of store starts with its own
        // keychain and the sandbox's keychain returns afterwards.
        ns::ScopedOverride<ns::Keychain> keychain(std::make_shared<ns::Keychain>(
            fileStore ? ns::Keychain::makeFileStore(folder) : ns::Keychain::makeMemoryStore()));
        leaveLegacyPassword("clear-text-pw");
        ASSERT_TRUE(fromDisk(SM::kUserCenterPasswordKey).exists());

        ::testing::internal::CaptureStderr();
        // This first reading does the move, so stderr is captured around it to show that the
        // password is not logged on the way.
        EXPECT_EQ(SM::userCenterPassword(), "clear-text-pw");
        EXPECT_EQ(SM::userCenterPassword(), "clear-text-pw"); // now from the keychain
        const std::string logged = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(logged.find("clear-text-pw"), std::string::npos);

        EXPECT_EQ(keychain->password(SM::kUserCenterPasswordKey), "clear-text-pw");
        EXPECT_FALSE(sandbox.defaults()->hasKey(SM::kUserCenterPasswordKey));
        // The removal must reach the file without a synchronize from the test, otherwise the clear
        // text would remain on disk after the move.
        EXPECT_FALSE(fromDisk(SM::kUserCenterPasswordKey).exists());
        EXPECT_EQ(defaultsFileText().find("clear-text-pw"), std::string::npos);
        if (fileStore) {
            const auto perms = std::filesystem::status(folder + "/keychain.json").permissions();
            // The file may be readable and writable by its owner only (mode 0600); the mask limits
            // the comparison to the ordinary permission bits.
            EXPECT_EQ(perms & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        EXPECT_TRUE(SM::setUserCenterPassword(std::nullopt));
    }
}

TEST_F(LoginStateTest, LegacyPasswordStaysWhenTheKeychainCannotTakeIt) {
    ns::ScopedOverride<ns::Keychain> dead(std::make_shared<ns::Keychain>(std::make_unique<DeadStore>()));
    leaveLegacyPassword("kept");
    // The reading still answers from the defaults although the move failed, so the user does not
    // lose the login. The old copy may be deleted only after the keychain has accepted the
    // password.
    EXPECT_EQ(SM::userCenterPassword(), "kept");
    EXPECT_EQ(fromDisk(SM::kUserCenterPasswordKey), ns::Value("kept")); // nothing lost
    EXPECT_FALSE(SM::setUserCenterPassword("new"));
}

TEST_F(LoginStateTest, LogoutClearsTheLoginAndKeepsTheSwitches) {
    SM::setUserCenterUserInfo(ns::Value::dictionaryOf({{"uid", "u1"}, {"isvip", "1"}}));
    SM::setUserCenterUserName("abc");
    SM::setUserCenterPassword("pw123456");
    SM::setUserCenterTVToken("tok");
    // False is the opposite of the default, so finding it after the logout proves that the switch
    // was kept and not merely read as unset.
    SM::setUserCenterAutoLoginFlag(false);
    SM::saveBoolValueToUserDefaultsForKey(true, SM::kThirdPartyLoginKey);
    // Starts at 1 so that the 0 found on disk after the logout must have been written by the
    // reset.
    SM::saveIntValueToUserDefaultsForKey(1, SM::kIsLoginKey);
    sandbox.defaults()->synchronize();
    leaveLegacyPassword("stale"); // a copy an older version left must not come back after logout
    EXPECT_EQ(SM::userCenterTVToken(), "tok");
    EXPECT_TRUE(SM::isUserLogin());

    // Has to clear the keychain items, the old copy of the password in the defaults and the values
    // set since the last flush, and then bring the file up to date itself.
    SM::resetUserInfo();

    EXPECT_TRUE(SM::userCenterUserInfo().isAbsent());
    EXPECT_EQ(SM::userCenterUserName(), std::nullopt);
    EXPECT_EQ(SM::userCenterPassword(), std::nullopt);
    EXPECT_EQ(SM::userCenterTVToken(), "");
    EXPECT_EQ(sandbox.keychain()->password(SM::kUserCenterTVTokenKey), std::nullopt);
    EXPECT_FALSE(SM::isUserLogin());
    EXPECT_FALSE(SM::isVipUser());
    EXPECT_FALSE(SM::userCenterAutoLoginFlag());
    EXPECT_TRUE(SM::getBoolValueFromUserDefaults(SM::kThirdPartyLoginKey));
    // All of it reached the disk, the non-flushing removals included.
    EXPECT_EQ(fromDisk(SM::kIsLoginKey), ns::Value(0));
    EXPECT_FALSE(fromDisk(SM::kUserCenterTVTokenKey).exists());
    EXPECT_FALSE(fromDisk(SM::kUserCenterUserNameKey).exists());
    EXPECT_FALSE(fromDisk(SM::kUserCenterPasswordKey).exists());
    // The key is not removed: it holds an archive of nothing, which userCenterUserInfo() reads as
    // absent.
    EXPECT_TRUE(fromDisk(SM::kUserCenterUserInfoKey).isData()); // the archive of nil
}

// The name waits for the next flush; the token goes to the keychain at once and never into the defaults.
TEST_F(LoginStateTest, NameWaitsForTheNextFlushAndTheTokenIsAKeychainItem) {
    SM::setUserCenterUserName("abc");
    EXPECT_TRUE(SM::setUserCenterTVToken("tok-secret"));
    EXPECT_EQ(SM::userCenterUserName(), "abc");
    EXPECT_EQ(sandbox.keychain()->password(SM::kUserCenterTVTokenKey), "tok-secret");
    // Without this flush the name would exist only in memory and the check on the file below would
    // not find it.
    sandbox.defaults()->synchronize();
    EXPECT_EQ(fromDisk(SM::kUserCenterUserNameKey), ns::Value("abc"));
    EXPECT_FALSE(fromDisk(SM::kUserCenterTVTokenKey).exists());
    EXPECT_EQ(defaultsFileText().find("tok-secret"), std::string::npos);
    SM::setUserCenterAutoLoginFlag(true);
    // Unlike the name, the switch is on disk at once, without a synchronize in between.
    EXPECT_EQ(fromDisk(SM::kUserCenterAutoLoginFlagKey), ns::Value(true));
}

// A token an older version kept in the defaults is read once from there and then lives in the keychain only.
TEST_F(LoginStateTest, LegacyTokenMovesIntoTheKeychain) {
    sandbox.defaults()->setObject("old-token", SM::kUserCenterTVTokenKey);
    sandbox.defaults()->synchronize();
    EXPECT_EQ(SM::userCenterTVToken(), "old-token");
    EXPECT_EQ(sandbox.keychain()->password(SM::kUserCenterTVTokenKey), "old-token");
    // The reading has also flushed the removal, as the test does not synchronize after it.
    EXPECT_FALSE(fromDisk(SM::kUserCenterTVTokenKey).exists());
    EXPECT_TRUE(SM::setUserCenterTVToken(std::nullopt));
    EXPECT_EQ(SM::userCenterTVToken(), "");
}

TEST_F(LoginStateTest, ReadOnlyKeysOfOlderVersions) {
    EXPECT_EQ(SM::getLoginUserName4PhoneCompatBeforeV37(), std::nullopt);
    EXPECT_EQ(SM::getLoginUserPwd4PhoneCompatBeforeV37(), std::nullopt);
    EXPECT_TRUE(SM::getAutoLoginCompat4PhoneBeforeV37());
    sandbox.defaults()->setObject("old", SM::kLoginUserNameKey);
    sandbox.defaults()->setObject("oldpw", SM::kLoginUserPwdKey);
    EXPECT_EQ(SM::getLoginUserName4PhoneCompatBeforeV37(), "old");
    EXPECT_EQ(SM::getLoginUserPwd4PhoneCompatBeforeV37(), "oldpw");
    // The stored number has an inverted sense: 1 turns automatic login off, while 0 and 2 leave it
    // on, as does a missing key.
    const std::pair<int, bool> autoLogin[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& [stored, reads] : autoLogin) {
        sandbox.defaults()->setInteger(stored, SM::kAutoLoginKey);
        EXPECT_EQ(SM::getAutoLoginCompat4PhoneBeforeV37(), reads) << stored;
    }
}

} // namespace
