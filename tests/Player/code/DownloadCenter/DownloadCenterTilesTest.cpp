/*
 * Fills download tiles and the disk capacity bar and reads back what they show. Tile tests write a
 * row or a file, fill one cell from it and check its texts, pictures and hidden parts; cells are
 * reused, so a filling must also undo the one before. Bar tests pass figures straight to
 * showCapacity(), or let update() collect them from the volume and the table. Free and total space
 * come from a shared file manager whose overrides have to be cleared again.
 */
#include "DownloadManager/DownloadStopReasons.h"
#include "DownloadManager/NQDownloadCommand.h"
#include "DownloadManager/NQItunesMovieProcess.h"
#include "Player/code/DownloadCenter/DownloadCellFilling.h"
#include "Player/code/DownloadCenter/NQDiskCapacityPercentView.h"
#include "Player/code/DownloadCenter/NQDownloadMatrixCell.h"
#include "Utility/FileManager/FileManager.h"
#include "Utility/SqlDBHelper.h"
#include "platform/foundation/FileManager.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "service/MovieDetailModel.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "ui/NQRatingView.h"
#include "ui/NQUIButton.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using Cmd = NQDownloadCommand;
// A 64-bit constant, so products such as 16 * kGiB are computed in 64 bits; they would not fit in
// 32.
constexpr std::int64_t kGiB = 1024LL * 1024 * 1024;

// A row of the real table: video `vid` of album `albumId` (channel `cid`), sizes as the task writes them.
bool queue(const std::string& albumId, const std::string& vid, const std::string& status, const std::string& fileSize,
           const std::string& downloaded, const std::string& cid = "1") {
    auto album = std::make_shared<MovieDetailModel>();
    album->setId(albumId);
    album->setNameCn("示例剧");
    album->setType(1);
    auto video = std::make_shared<VideoModel>();
    video->setId(vid);
    video->setMid("m" + vid);
    video->setCid(cid);
    // The title becomes "第v1集" for video v1, the text the tile tests expect.
    video->setNameCn("第" + vid + "集");
    return Cmd::
        insertWithMovieDetailVideoModelVideoCodeTypeIconDownload_urlFile_SizeDownload_SizeDownload_StatusLocale_File_Path(
            album, video, 2, "http://pic/icon.jpg", "", fileSize, downloaded, status, "m" + vid + ".mp4");
}

// Comparing the result with imageNamed() compares pointers, so the checks rely on the same name
// giving the same image object.
std::shared_ptr<ui::Image> buttonPicture(const NQDownloadMatrixCell& cell) {
    return cell.downloadButton()->backgroundImageForState(ui::ControlStateNormal);
}

class DownloadCenterTilesTest : public ::testing::Test {
protected:
    // The file manager is shared between tests, so an override left in place would change the disk
    // figures of the next one.
    void TearDown() override {
        ns::FileManager::shared()->setFreeBytesOverride(std::nullopt);
        ns::FileManager::shared()->setTotalBytesOverride(std::nullopt);
        SqlDBHelper::close();
    }
    ns::testing::TempSandbox sandbox_;
};

TEST_F(DownloadCenterTilesTest, DownloadStateCodesPickTheButtonPicture) {
    // Several codes share a picture: 1 and 5 show pause, 2 and 3 go, 4 and 9 over.
    const struct {
        int code;
        const char* picture;
    } cases[] = {{1, "download_pause.png"}, {2, "download_go.png"},    {3, "download_go.png"},
                 {4, "download_over.png"},  {5, "download_pause.png"}, {9, "download_over.png"}};
    NQDownloadMatrixCell cell;
    for (const auto& c : cases) {
        // Selected again before each code, so the check below proves that setDownloadState()
        // clears it every time.
        cell.downloadButton()->setSelected(true);
        cell.setDownloadState(c.code);
        EXPECT_EQ(buttonPicture(cell), ui::Image::imageNamed(c.picture)) << c.code;
        EXPECT_FALSE(cell.downloadButton()->isSelected()) << c.code;
    }
}

// Each status of a real row, filled into the one reused tile in turn: nothing of the previous filling stays.
TEST_F(DownloadCenterTilesTest, EachStatusFillsTheTileFromItsRow) {
    const struct {
        const char* status;
        const char* state;
        const char* picture;
        bool barShown;
        bool buttonShown;
        bool selected;
        bool masked;
        // The default lets the rows above the stop reasons leave this column out.
        download_stop::Reason reason = download_stop::Reason::None;
    } cases[] = {
        {"1", "正在下载...25.00%", "download_pause.png", true, true, true, true},
        {"4", "", "download_over.png", false, false, false, false},
        {"16", "等待下载...25.00%", "download_go.png", true, true, true, true},
        {"2", "已暂停...25.00%", "download_go.png", true, true, false, true},
        {"4", "", "download_over.png", false, false, false, false},
        {"8", "已暂停...25.00%", "download_go.png", true, true, false, true},
        // Stopped by itself: the reason kept for the row, also once a restart paused it.
        {"2", "空间不足...25.00%", "download_go.png", true, true, false, true, download_stop::Reason::NoSpace},
        {"8", "无法写入...25.00%", "download_go.png", true, true, false, true, download_stop::Reason::NotWritable},
        {"2", "服务器拒绝...25.00%", "download_go.png", true, true, false, true, download_stop::Reason::Refused},
        {"8", "文件已更换...25.00%", "download_go.png", true, true, false, true, download_stop::Reason::FileChanged},
        {"2", "下载失败...25.00%", "download_go.png", true, true, false, true, download_stop::Reason::Failed},
    };
    NQDownloadMatrixCell cell;
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a video id of its own, because stop reasons are kept by id and would
        // otherwise carry over to the next case.
        const std::string vid = "v" + std::to_string(++n);
        // 1048576 of 4194304 bytes is 1 MB of 4 MB, hence the 25.00% in the texts.
        ASSERT_TRUE(queue("a1", vid, c.status, "4194304", "1048576"));
        // The reason has to be recorded before the filling, which looks it up for the row. None
        // gives the ordinary text of the status.
        download_stop::stopped({vid}, c.reason);
        const auto row = Cmd::searchByVID(vid);
        ASSERT_TRUE(row);
        download_center::fillRecordCell(cell, *row, false, false);
        SCOPED_TRACE(c.status);
        EXPECT_EQ(cell.titleLabel()->text(), "第" + vid + "集");
        // A finished row shows its size alone; the others show what is there out of the whole.
        EXPECT_EQ(cell.subTitleLabel()->text(), std::string(c.status) == "4" ? "4.00MB" : "1.00MB/4.00MB");
        EXPECT_EQ(cell.stateLabel()->text(), c.state);
        // The rating comes from the sizes and not from the status: finished rows also hold 25
        // here, on a hidden bar.
        EXPECT_FLOAT_EQ(cell.processBar()->rating(), 25);
        EXPECT_EQ(cell.processBar()->isHidden(), !c.barShown);
        EXPECT_EQ(cell.downloadButton()->isHidden(), !c.buttonShown);
        // For finished rows the button is hidden, so their picture and selected columns are not
        // compared.
        if (c.buttonShown) {
            EXPECT_EQ(buttonPicture(cell), ui::Image::imageNamed(c.picture));
            // Picture and selection are separate: waiting, "16", shows the go picture like a
            // paused row but is selected like a running one.
            EXPECT_EQ(cell.downloadButton()->isSelected(), c.selected);
        }
        EXPECT_EQ(cell.mask()->isHidden(), !c.masked);
    }
}

TEST_F(DownloadCenterTilesTest, ProgressIsCappedAndZeroWithoutASize) {
    // The sizes are texts in the table. Zero, negative and empty file sizes give 0 instead of a
    // division; 2500 of 1000 would be 250 and is capped at 100; 333 of 1000 gives 33.3.
    const struct {
        const char* fileSize;
        const char* downloaded;
        double percent;
    } cases[] = {{"0", "500", 0}, {"-3", "5", 0}, {"", "", 0}, {"1000", "2500", 100}, {"1000", "333", 33.3}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string vid = "p" + std::to_string(++n);
        ASSERT_TRUE(queue("a1", vid, "2", c.fileSize, c.downloaded));
        EXPECT_NEAR(download_center::progressPercent(*Cmd::searchByVID(vid)), c.percent, 1e-9) << vid;
    }
}

TEST_F(DownloadCenterTilesTest, FolderCountsItsEpisodesAndSizesFromTheTable) {
    // The two episodes of s1 add up to 2 + 1 MB downloaded out of 2 + 2 MB. The row of the other
    // album must not enter the sums.
    ASSERT_TRUE(queue("s1", "e1", "4", "2097152", "2097152", "2"));
    ASSERT_TRUE(queue("s1", "e2", "1", "2097152", "1048576", "2"));
    ASSERT_TRUE(queue("other", "x1", "1", "9999999", "1", "2"));
    const auto grid = Cmd::searchAllForAId();
    ASSERT_FALSE(grid.entries.empty());
    std::shared_ptr<Cmd> folder;
    // The folder is looked up by album id, so the test does not depend on the order of the grid.
    for (const auto& entry : grid.entries) {
        if (entry.isFold && entry.downloadInfo->movieDetailModel->id() == "s1") {
            folder = entry.downloadInfo;
        }
    }
    ASSERT_TRUE(folder);

    NQDownloadMatrixCell cell;
    // With true the row stands for its whole album: the title is the album's name with the episode
    // count, and button, bar and state text are hidden. The mask stays while an episode is
    // unfinished.
    download_center::fillRecordCell(cell, *folder, true, false);
    EXPECT_EQ(cell.titleLabel()->text(), "示例剧 共2集");
    EXPECT_EQ(cell.subTitleLabel()->text(), "3.00MB/4.00MB");
    EXPECT_FALSE(cell.mask()->isHidden());
    EXPECT_TRUE(cell.downloadButton()->isHidden());
    EXPECT_TRUE(cell.processBar()->isHidden());
    EXPECT_TRUE(cell.stateLabel()->isHidden());

    // The folder object is still the one fetched earlier, so the new subtitle and the hidden mask
    // show that the filling reads the table again.
    ASSERT_TRUE(Cmd::updateByVidDownloadStatus("e2", Cmd::kStatusFinished));
    download_center::fillRecordCell(cell, *folder, true, false);
    EXPECT_EQ(cell.subTitleLabel()->text(), "4.00MB");
    EXPECT_TRUE(cell.mask()->isHidden());
}

TEST_F(DownloadCenterTilesTest, ImportedFileShowsItsNameAndSizeOverAFilledTile) {
    ASSERT_TRUE(queue("a1", "v1", "1", "4194304", "1048576"));
    NQDownloadMatrixCell cell;
    // A running row shows the button, state text, bar and mask, and the stamp is switched on by
    // hand, so each part checked below was visible before the import filling.
    download_center::fillRecordCell(cell, *Cmd::searchByVID("v1"), false, false);
    cell.stampMark()->setHidden(false);

    const auto path = sandbox_.path("Documents/家庭录像.mp4");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Three real megabytes, since an imported file has no row and its size is taken from the disk.
    std::ofstream(path, std::ios::binary) << std::string(3 * 1024 * 1024, 'x');
    download_center::fillImportedFileCell(cell, path);
    EXPECT_EQ(cell.titleLabel()->text(), "家庭录像.mp4");
    EXPECT_EQ(cell.subTitleLabel()->text(), "3.00MB");
    // Held as plain views so one loop covers them all; className() tells which part failed.
    const std::shared_ptr<ui::View> parts[] = {cell.downloadButton(), cell.stateLabel(), cell.processBar(),
                                               cell.stampMark(), cell.mask()};
    for (const auto& part : parts) {
        EXPECT_TRUE(part->isHidden()) << part->className();
    }
    EXPECT_EQ(cell.imageFrame()->image(), ui::Image::imageNamed("default_load.png")); // no thumbnail drawn yet
}

namespace {

// WCAG relative luminance of an opaque premultiplied ARGB pixel.
double luminance(std::uint32_t argb) {
    // Undoes the sRGB curve for one channel: 0 stays 0 and 255 gives 1, with a straight line for
    // the darkest values.
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((argb >> 16) & 0xff) + 0.7152 * channel((argb >> 8) & 0xff) + 0.0722 * channel(argb & 0xff);
}

// The lighter colour goes on top, so the order of the arguments does not matter. Results run from
// 1 for equal colours to 21 for black and white.
double contrast(std::uint32_t a, std::uint32_t b) {
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

} // namespace

// "无法播放" is drawn over the placeholder and its play symbol: every pixel its glyphs cover must stand out from
// what lies under it as body text must (4.5:1).
TEST_F(DownloadCenterTilesTest, TheUnplayableMarkReadsOverThePlaceholder) {
    const auto documents = sandbox_.path("Documents");
    std::filesystem::create_directories(documents);
    const auto path = documents + "/broken.mkv";
    // 4096 letters are no movie, so the process marks the path unplayable; the ASSERT below makes
    // sure of that before the tile is filled.
    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
    const auto process = NQItunesMovieProcess::sharedItunesMovieProcess();
    process->updateItunesList({path});
    ASSERT_TRUE(process->isUnplayable(path));

    NQDownloadMatrixCell cell;
    // The tile needs a size before it can be drawn. The label's frame is relative to the tile, so
    // it serves as pixel positions in the picture.
    cell.setFrame(ui::Rect(0, 0, 188, 210));
    download_center::fillImportedFileCell(cell, path);
    ASSERT_FALSE(cell.stateLabel()->isHidden());
    ASSERT_EQ(cell.stateLabel()->text(), download_center::kUnplayableText);
    const auto marked = render::Renderer::renderView(cell);
    // The same tile without the text gives exactly the pixels that lie under the glyphs.
    cell.stateLabel()->setText("");
    const auto under = render::Renderer::renderView(cell);
    // Done here because this fixture's TearDown leaves the process alone, and before the ASSERT,
    // which would leave the test early.
    NQItunesMovieProcess::destroySharedItunesMovieProcess();
    ASSERT_TRUE(marked && under);

    const ui::Rect label = cell.stateLabel()->frame();
    // Opaque white, the colour the label's text is taken to have.
    const std::uint32_t text = 0xffffffffu;
    int glyphs = 0;
    // The highest contrast there is, (1 + 0.05) / (0 + 0.05), so the first glyph pixel can only
    // lower it.
    double worst = 21;
    for (int y = static_cast<int>(label.origin.y); y < static_cast<int>(label.origin.y + label.size.height); ++y) {
        for (int x = static_cast<int>(label.origin.x); x < static_cast<int>(label.origin.x + label.size.width); ++x) {
            // The glyphs' cores: drawn in (nearly) the text's own colour where the picture underneath was
            // something else.
            if (luminance(marked->pixelAt(x, y)) >= 0.8 && marked->pixelAt(x, y) != under->pixelAt(x, y)) {
                ++glyphs;
                // Measured with pure white and not with the drawn pixel, which may be blended at
                // an edge.
                worst = std::min(worst, contrast(text, under->pixelAt(x, y)));
            }
        }
    }
    // Without glyph pixels worst would stay at 21 and the next check would pass on an empty label.
    EXPECT_GT(glyphs, 20);
    // Against white, 4.5 allows a luminance of about 0.18 underneath: 1.05 / 4.5 - 0.05.
    EXPECT_GE(worst, 4.5);
}

TEST_F(DownloadCenterTilesTest, PlaceStampAndCheckBox) {
    NQDownloadMatrixCell cell;
    // The second argument controls the stamp and the third the check box; the numbers are section,
    // row and index.
    download_center::fillPlaceAndMarks(cell, true, true, 2, 3, 13);
    EXPECT_FALSE(cell.stampMark()->isHidden());
    EXPECT_FALSE(cell.checkBox()->isHidden());
    // The tile, its button and its check box are separate touch targets, so each carries the same
    // place and any of them leads to the same entry.
    for (const auto& target : {cell.eventControl(), cell.downloadButton(), cell.checkBox()}) {
        EXPECT_EQ(target->section(), 2);
        EXPECT_EQ(target->row(), 3);
        EXPECT_EQ(target->index(), 13);
    }
    download_center::fillPlaceAndMarks(cell, std::nullopt, false, 0, 0, 0); // no mark for this entry
    EXPECT_TRUE(cell.stampMark()->isHidden());
    EXPECT_TRUE(cell.checkBox()->isHidden());
}

TEST_F(DownloadCenterTilesTest, CapacityBarFigures) {
    // Used is total - free + queued - done, and remaining is free less the same outstanding bytes.
    // With 3 GiB queued and 1 done: 16 - 4 + 2 = 14 used, 2 left, and a fill of 14/16 of 750 =
    // 656.25. Remaining stops at 0 and the fill stays within 0 to 750, while the used text may
    // pass the total or turn negative. An unreadable total or free size zeroes everything.
    const struct {
        const char* name;
        std::int64_t total, free, queued, done;
        const char* used;
        const char* remain;
        double fill;
    } cases[] = {
        {"no downloads", 16 * kGiB, 4 * kGiB, 0, 0, "已使用：12.0 G", "剩余：4.0 G", 562.5},
        {"unfinished counted", 16 * kGiB, 4 * kGiB, 3 * kGiB, 1 * kGiB, "已使用：14.0 G", "剩余：2.0 G", 656.25},
        {"more queued than free", 16 * kGiB, 4 * kGiB, 9 * kGiB, 0, "已使用：21.0 G", "剩余：0.0 G", 750},
        {"total unreadable", -1, 4 * kGiB, 0, 0, "已使用：0.0 G", "剩余：0.0 G", 0},
        {"free unreadable", 16 * kGiB, -1, 0, 0, "已使用：0.0 G", "剩余：0.0 G", 0},
        {"sums off", 16 * kGiB, 16 * kGiB, 0, 5 * kGiB, "已使用：-5.0 G", "剩余：21.0 G", 0},
    };
    NQDiskCapacityPercentView bar(ui::Rect(0, 0, 1024, 35));
    // The two labels sit at the ends: the right one starts at 905, which is 1024 - 119.
    EXPECT_DOUBLE_EQ(bar.occupyLabel()->frame().size.width, 119);
    EXPECT_DOUBLE_EQ(bar.remainLabel()->frame().origin.x, 905);
    for (const auto& c : cases) {
        // One bar takes all the cases, so the empty fill after the full one shows that the width
        // is set anew each time.
        bar.showCapacity(c.total, c.free, c.queued, c.done);
        EXPECT_EQ(bar.occupyLabel()->text(), c.used) << c.name;
        EXPECT_EQ(bar.remainLabel()->text(), c.remain) << c.name;
        EXPECT_DOUBLE_EQ(bar.progressView()->frame().size.width, c.fill) << c.name;
    }
}

// The figures come from the data folder's file system and the real table's sums.
TEST_F(DownloadCenterTilesTest, CapacityBarReadsTheDiskAndTheDownloadTable) {
    NQDiskCapacityPercentView bar(ui::Rect(0, 0, 1024, 35));
    ns::FileManager::shared()->setTotalBytesOverride(16 * kGiB);
    ns::FileManager::shared()->setFreeBytesOverride(4 * kGiB);
    // This row still has 2 GiB to come and the next one none, so 2 GiB move from remaining to
    // used: 12 becomes 14 and 4 becomes 2.
    ASSERT_TRUE(queue("a1", "v1", "1", std::to_string(3 * kGiB), std::to_string(kGiB)));
    ASSERT_TRUE(queue("a1", "v2", "4", std::to_string(kGiB), std::to_string(kGiB)));
    bar.update();
    EXPECT_EQ(bar.totalCapacity(), 16 * kGiB);
    EXPECT_EQ(bar.occupyCapacity(), 14 * kGiB);
    EXPECT_EQ(bar.remainCapacity(), 2 * kGiB);

    ns::FileManager::shared()->setTotalBytesOverride(std::nullopt);
    ns::FileManager::shared()->setFreeBytesOverride(std::nullopt);
    // Now the real disk is read, while the two rows still count; that is why 2 GiB are added to
    // the expected use below.
    bar.update();
    const auto total = ns::FileManager::shared()->totalBytes();
    const auto free = ns::FileManager::shared()->freeBytes();
    ASSERT_GT(total, 0);
    EXPECT_EQ(bar.totalCapacity(), total);
    // Other processes write to the same disk between the two readings.
    EXPECT_NEAR(static_cast<double>(bar.occupyCapacity()), static_cast<double>(total - free + 2 * kGiB),
                256.0 * 1024 * 1024);
}

// The bar shows the volume of the movie folder, which downloads fill and whose shortage pauses them, when it is
// another than the data folder's: as a free-space lookup per folder says, and on a real tmpfs beside the disk.
TEST_F(DownloadCenterTilesTest, CapacityBarShowsTheMovieFoldersVolume) {
    namespace fs = std::filesystem;
    const auto files = ns::FileManager::shared();
    const std::string movies = FileManager::appMovieFolder();
    ASSERT_FALSE(movies.empty());
    NQDiskCapacityPercentView bar(ui::Rect(0, 0, 1024, 35));
    files->setTotalBytesOverride(16 * kGiB);
    // The total is overridden for every folder but the free space for the movie folder alone, so 3
    // GiB can only come from a lookup of that folder.
    files->setFreeBytesOverride(movies, 3 * kGiB);
    bar.update();
    // TearDown does not name this folder, so its override is removed here. The bar keeps the
    // figures it read, and the checks can follow.
    files->setFreeBytesOverride(movies, std::nullopt);
    files->setTotalBytesOverride(std::nullopt);
    EXPECT_EQ(bar.remainCapacity(), 3 * kGiB);
    EXPECT_EQ(bar.remainLabel()->text(), "剩余：3.0 G");

    std::error_code error;
    const fs::path shm = "/dev/shm";
    // With an error code a missing /dev/shm does not throw; the error is tested first, and the
    // test is then skipped.
    const auto shmSpace = fs::space(shm, error);
    // Volumes are told apart by capacity only, so two of equal size could prove nothing.
    if (error || fs::space(fs::path(movies).parent_path()).capacity == shmSpace.capacity) {
        GTEST_SKIP() << "no tmpfs of another size than the data folder's disk";
    }
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path elsewhere = shm / ("qiro-movies-" + std::to_string(::getpid()));
    fs::create_directories(elsewhere);
    // The real folder has to go first, as a link cannot take the name of an existing folder. From
    // then on the movie path leads to the tmpfs.
    fs::remove_all(movies);
    fs::create_directory_symlink(elsewhere, movies);
    bar.update();
    // remove() takes away the link and not its target, which the next line deletes. Both come
    // before the checks, so a failure leaves nothing behind in /dev/shm.
    fs::remove(movies);
    fs::remove_all(elsewhere);
    EXPECT_EQ(bar.totalCapacity(), std::int64_t(shmSpace.capacity));
    // Asked without a path, the file manager reports the data folder's disk, so a bar that still
    // read that one would fail here.
    EXPECT_NE(bar.totalCapacity(), files->totalBytes());
}

} // namespace
