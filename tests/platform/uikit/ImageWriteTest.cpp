/*
 * Checks that writing a PNG leaves no stray file in the target folder, by listing that folder
 * after one write that fails and one that succeeds.
 */
#include "platform/uikit/Image.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ImageWriteTest, AFailedWriteLeavesNothingBehindAndASuccessfulOneOnlyTheFile) {
    testsupport::TempFolder folder;
    const std::uint32_t pixels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    // A row is 2 pixels of 4 bytes, hence the stride of 8.
    auto image = ui::Image::fromARGB32(2, 2, 8, reinterpret_cast<const std::uint8_t*>(pixels));
    ASSERT_TRUE(image);
    // The target is a folder that is not empty: the rename over it fails.
    fs::create_directories(folder / "taken.png");
    std::ofstream(folder / "taken.png/inside") << "x";
    EXPECT_FALSE(image->writePNG(folder / "taken.png"));
    ASSERT_TRUE(image->writePNG(folder / "shot.png"));
    std::vector<std::string> names;
    // The listing is not recursive, so the file inside taken.png does not appear; its order is
    // unspecified, hence the sort.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"shot.png", "taken.png"}));
    EXPECT_TRUE(ui::Image::imageWithContentsOfFile(folder / "shot.png"));
}

} // namespace
