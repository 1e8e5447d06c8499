/*
 * Checks two ways of storing a Value tree: keyed archives as bytes or files, and property lists as
 * files, encoded text or XML. Archives keep null, while property lists refuse a tree that holds
 * one; both refuse object handles. Reading gives an empty result for missing, damaged or foreign
 * input, and archives also do so when the root lacks the requested shape. The tests mostly store a
 * tree, read it back and compare, with each file test working in its own temporary folder.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "tests/platform/foundation/TempSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace {

using ns::KeyedArchiver;
using ns::PropertyList;
using ns::Value;
using ns::testing::TempFolder;
using Shape = KeyedArchiver::Shape;

// Carries nothing; it only gives the tests something to wrap in an object handle.
struct Token {};

// Used for both formats: the null under "avatar" lets the record be archived but not written as a
// property list. The final zero in "thumb" would be lost by code that treats bytes as a C string.
Value userRecord() {
    return Value::dictionaryOf({
        {"uid", "10086"},
        {"nick", "小明"},
        {"vip", true},
        {"level", 3},
        {"score", 9.5},
        {"avatar", Value::null()}, // answers hold JSON null; archives keep it
        {"tags", Value::arrayOf({"a", "b"})},
        {"thumb", Value::data({1, 2, 3, 0})},
    });
}

TEST(KeyedArchiverTest, RoundTripsEveryArchivableKind) {
    // Covers the empty forms beside the filled ones. The shifted value is -1125899906842624, which
    // needs more than 32 bits.
    const Value roots[] = {
        "6.2.0",
        "",
        0,
        std::int64_t{-1} << 50,
        2.5,
        false,
        Value::null(),
        Value::data({}),
        Value::data({0xde, 0xad}),
        Value::emptyArray(),
        Value::emptyDictionary(),
        userRecord(),
        Value::arrayOf({userRecord(), Value::arrayOf({Value::emptyDictionary()})}),
        // A dictionary that merely looks like the data marker stays a dictionary.
        Value::dictionaryOf({{"$data", 5}}),
    };
    for (const Value& root : roots) {
        Value::Bytes bytes = KeyedArchiver::archive(root);
        // Empty bytes are how archive() reports failure, so even an empty text or empty data must
        // give some bytes.
        ASSERT_FALSE(bytes.empty()) << root.description();
        auto back = KeyedArchiver::unarchive(bytes);
        ASSERT_TRUE(back) << root.description();
        // Checked beside equals so that a change of kind, such as false coming back as 0, fails
        // however equals treats it.
        EXPECT_EQ(back->kind(), root.kind()) << root.description();
        EXPECT_TRUE(back->equals(root)) << root.description() << " vs " << back->description();
    }
}

TEST(KeyedArchiverTest, NilArchivesToBytesThatReadBackAsNothing) {
    // Value() is nil and differs from Value::null(): a null root comes back as a null value, but
    // nil comes back as no value at all.
    Value::Bytes bytes = KeyedArchiver::archive(Value());
    EXPECT_FALSE(bytes.empty()) << "archiving nil still gives data to store";
    EXPECT_FALSE(KeyedArchiver::unarchive(bytes));
    EXPECT_FALSE(KeyedArchiver::unarchive(bytes, Shape::Dictionary));
}

TEST(KeyedArchiverTest, WrongShapesAndForeignBytesReadAsNothingStored) {
    struct Case {
        Value root;
        Shape shape;
        bool accepted;
    };
    // Shapes look into the elements and convert nothing: {"a", 1} is no array of texts, and 6 is
    // no text. An empty dictionary passes as a dictionary of texts because no entry breaks the
    // rule. A boolean is accepted as a number.
    const Case cases[] = {
        {userRecord(), Shape::Dictionary, true},
        {userRecord(), Shape::Array, false},
        {userRecord(), Shape::DictionaryOfTexts, false},
        {Value::dictionaryOf({{"v1", "task-1"}, {"v2", "task-2"}}), Shape::DictionaryOfTexts, true},
        {Value::emptyDictionary(), Shape::DictionaryOfTexts, true},
        {"6.2.0", Shape::Text, true},
        {"6.2.0", Shape::Dictionary, false},
        {6, Shape::Text, false},
        {6, Shape::Number, true},
        {true, Shape::Number, true},
        {Value::data({1}), Shape::Data, true},
        {Value::data({1}), Shape::Text, false},
        {Value::arrayOf({"a", "b"}), Shape::ArrayOfTexts, true},
        {Value::arrayOf({"a", 1}), Shape::ArrayOfTexts, false},
        {Value::arrayOf({userRecord()}), Shape::ArrayOfDictionaries, true},
        {Value::arrayOf({userRecord(), "x"}), Shape::ArrayOfDictionaries, false},
        {Value::null(), Shape::Dictionary, false},
    };
    for (const auto& c : cases) {
        auto back = KeyedArchiver::unarchive(KeyedArchiver::archive(c.root), c.shape);
        EXPECT_EQ(back.has_value(), c.accepted) << c.root.description() << " shape " << static_cast<int>(c.shape);
    }

    // The fourth text has the header of an archive but stops before the root's value. The last is
    // built with its length because it starts with a zero byte, which would otherwise end it.
    const std::string foreign[] = {
        "",
        "not json",
        "{\"root\":1}", // JSON, but not one of our archives
        "{\"$archiver\":\"qiro.keyed\",\"$version\":1,\"root\":",
        "[1,2]",
        std::string("\x00\x01\x02", 3),
    };
    for (const std::string& text : foreign) {
        Value::Bytes bytes(text.begin(), text.end());
        EXPECT_FALSE(KeyedArchiver::unarchive(bytes)) << text;
    }
}

TEST(KeyedArchiverTest, ObjectHandlesCannotBeArchived) {
    Value withHandle = Value::dictionaryOf({{"view", Value::object(std::make_shared<Token>())}});
    // One handle deep in the tree fails the whole archive instead of being left out.
    EXPECT_TRUE(KeyedArchiver::archive(withHandle).empty());
    TempFolder dir;
    EXPECT_FALSE(KeyedArchiver::archiveToFile(withHandle, dir / "x"));
    // A refused tree must not leave an empty or partial file that a later read would find.
    EXPECT_FALSE(ns::FileManager().fileExists(dir / "x"));
}

TEST(KeyedArchiverTest, FilesRoundTripAndMissingFilesReadAsNothing) {
    TempFolder dir;
    EXPECT_TRUE(KeyedArchiver::archiveToFile("6.2.0", dir / "version.info"));
    // value_or keeps a failed read from dereferencing an empty result.
    EXPECT_EQ(KeyedArchiver::unarchiveFile(dir / "version.info", Shape::Text).value_or(Value()).text(), "6.2.0");
    EXPECT_FALSE(KeyedArchiver::unarchiveFile(dir / "version.info", Shape::Dictionary));
    EXPECT_FALSE(KeyedArchiver::unarchiveFile(dir / "missing.info"));
    // Folders on the way are not created; a caller has to make them first.
    EXPECT_FALSE(KeyedArchiver::archiveToFile("x", dir / "no/folder/version.info"));
}

// --- Property lists ---

TEST(PropertyListTest, WritesDictionariesAndArraysAndReadsThemBack) {
    TempFolder dir;
    // Both ways of writing must give the same tree. Each has its own file name, so the second
    // round cannot pass by reading the first one's file.
    for (bool atomically : {true, false}) {
        Value tree = Value::dictionaryOf({{"list", Value::arrayOf({1, "二", 3.5, false})},
                                          {"blob", Value::data({9, 8, 7})},
                                          {"nested", Value::dictionaryOf({{"k", "v"}})}});
        const std::string path = dir / (atomically ? "a.plist" : "b.plist");
        ASSERT_TRUE(PropertyList::writeToFile(tree, path, atomically));
        auto back = PropertyList::readFromFile(path);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->equals(tree)) << back->description();
        // Binary data has to come back as data and not as the text that stands for it in the file.
        EXPECT_EQ(back->value("blob").kind(), ns::ValueKind::Data);
    }
    ASSERT_TRUE(PropertyList::writeToFile(Value::arrayOf({1, 2}), dir / "array.plist"));
    EXPECT_EQ(PropertyList::readFromFile(dir / "array.plist")->count(), 2u);
}

// Dictionaries whose keys look like the text form's own markers come back as they were stored, not as data.
TEST(PropertyListTest, KeysLikeTheDataMarkerRoundTripExactly) {
    // Keys that start with a dollar sign must not be mistaken for markers or run together. In the
    // third tree "$" and "$$" sit side by side, so an escape undone once too often would turn "$$"
    // into "$" and lose an entry.
    const Value trees[] = {
        Value::dictionaryOf({{"$data", "aGVsbG8="}}),
        Value::dictionaryOf({{"$data", Value::data({1, 2})}}),
        Value::dictionaryOf({{"$$data", "aGVsbG8="}, {"$", 1}, {"$$", 2}}),
        Value::arrayOf({Value::dictionaryOf({{"$date", 5}}), Value::data({7})}),
    };
    for (const Value& tree : trees) {
        auto text = PropertyList::encode(tree);
        ASSERT_TRUE(text) << tree.description();
        auto back = PropertyList::decode(*text);
        ASSERT_TRUE(back) << *text;
        EXPECT_TRUE(back->equals(tree)) << *text << " came back as " << back->description();
    }
    // Data stays data.
    EXPECT_EQ(PropertyList::decode(*PropertyList::encode(Value::data({1})))->kind(), ns::ValueKind::Data);
}

TEST(PropertyListTest, TreesHoldingNullOrHandlesAreNotWritten) {
    TempFolder dir;
    const Value refused[] = {
        Value::dictionaryOf({{"code", 0}, {"data", Value::null()}}), // an answer with a JSON null: never cached
        Value::dictionaryOf({{"deep", Value::arrayOf({Value::dictionaryOf({{"x", Value::null()}})})}}),
        Value::dictionaryOf({{"view", Value::object(std::make_shared<Token>())}}),
        Value::dictionaryOf({{"nan", std::numeric_limits<double>::quiet_NaN()}}),
        Value("a text is not a dictionary or array"),
        Value(),
    };
    for (const Value& tree : refused) {
        // Writing needs both conditions. A bare text may count as a property list by itself, but
        // it is no dictionary or array, so it cannot be the root of a file.
        EXPECT_FALSE(PropertyList::isPropertyList(tree) && (tree.isDictionary() || tree.isArray()));
        EXPECT_FALSE(PropertyList::writeToFile(tree, dir / "cache.plist", true)) << tree.description();
        // The rounds share one path, so a file left by an earlier refusal would show up here too.
        EXPECT_FALSE(ns::FileManager().fileExists(dir / "cache.plist")) << "no file is made";
    }
    // The record's "tags" pass alone, which shows that the null elsewhere spoils the whole.
    EXPECT_TRUE(PropertyList::isPropertyList(userRecord().value("tags")));
    EXPECT_FALSE(PropertyList::isPropertyList(userRecord())) << "holds a null";
}

TEST(PropertyListTest, UnreadableFilesReadAsNothing) {
    TempFolder dir;
    EXPECT_FALSE(PropertyList::readFromFile(dir / "missing"));
    // The last two are valid JSON but hold a scalar, and a file's root has to be a dictionary or
    // an array.
    const std::string bad[] = {"", "{\"a\":", "\"just text\"", "12"};
    for (const std::string& text : bad) {
        // Truncating removes the text of the round before, and the temporary stream closes before
        // the file is read.
        std::ofstream(dir / "bad.plist", std::ios::trunc) << text;
        EXPECT_FALSE(PropertyList::readFromFile(dir / "bad.plist")) << text;
    }
    // On Linux a folder can be opened for reading and only the read itself fails, so checking the
    // open alone would not be enough.
    EXPECT_FALSE(PropertyList::readFromFile(dir.path())) << "a folder";
}

} // namespace

namespace {

TEST(PropertyListTest, XmlTextOfATree) {
    Value tree = Value::dictionaryOf({{"name", "a<b & c"},
                                      {"n", 42},
                                      {"r", 2.5},
                                      {"ok", true},
                                      {"blob", Value::data({'h', 'i'})},
                                      {"list", Value::arrayOf({false, Value::emptyDictionary()})}});
    auto xml = PropertyList::xmlText(tree);
    ASSERT_TRUE(xml);
    // Entries keep insertion order, and the element follows the kind: 42 is an integer, 2.5 a
    // real. "<" and "&" are escaped, or the XML would be malformed. Tabs grow with nesting but
    // start at the root's children, and an empty dictionary shrinks to one tag.
    EXPECT_EQ(*xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<plist version=\"1.0\">\n"
                    "<dict>\n"
                    "\t<key>name</key>\n\t<string>a&lt;b &amp; c</string>\n"
                    "\t<key>n</key>\n\t<integer>42</integer>\n"
                    "\t<key>r</key>\n\t<real>2.5</real>\n"
                    "\t<key>ok</key>\n\t<true/>\n"
                    "\t<key>blob</key>\n\t<data>aGk=</data>\n"
                    "\t<key>list</key>\n\t<array>\n\t\t<false/>\n\t\t<dict/>\n\t</array>\n"
                    "</dict>\n"
                    "</plist>\n");
    // Property lists have no element for null, so the whole text is refused rather than the entry
    // skipped.
    EXPECT_FALSE(PropertyList::xmlText(Value::dictionaryOf({{"x", Value::null()}})));
}

} // namespace
