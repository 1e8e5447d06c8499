// The full-screen top bar: the centred title and note, the download and favourite states it reads from the
// video, the download list and the history table, and the commands of its buttons.

#include "Player/code/PlayerControls/NQPlayControlTopView.h"

#include "DownloadManager/NQDownloadCommand.h"
#include "Player/code/PageBase/NQPlayControlDelegate.h"
#include "Player/code/PageBase/ViewControllerNavManager.h"
#include "Utility/HistoryCommand.h"
#include "Utility/MovieInfo.h"
#include "Utility/SqlDBHelper.h"
#include "Utility/TVUpdatePush.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/ScopedOverride.h"
#include "platform/sqlite/Database.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TextMeasurer.h"
#include "service/VideoModel.h"
#include "tests/platform/foundation/TempSandbox.h"
#include "ui/NQButtonEx.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Commands : NQPlayControlDelegate {
    std::vector<std::string> sent;
    void NQPlayControlSwitchPlayerStyle(int style) override { sent.push_back("style" + std::to_string(style)); }
    void NQPlayControlDownloadVideo() override { sent.push_back("download"); }
    void NQPlayControlFavoriteZAze() override { sent.push_back("favourite"); }
    void NQPlayControlShareZAze() override { sent.push_back("share"); }
    void NQPlayControlScreenLocked(bool locked) override { sent.push_back(locked ? "lock" : "unlock"); }
};

struct TopBarTest : ::testing::Test {
    void SetUp() override {
        bar->setPlayControlDelegate(commands);
        VideoModel::setDownloadRecordLookup([this](const std::string& vid) {
            VideoModel::DownloadRecord found;
            if (auto it = downloads.find(vid); it != downloads.end()) {
                found.record = std::make_shared<NQDownloadCommand>();
                found.downloadStatus = it->second;
            }
            return found;
        });
    }
    void TearDown() override {
        VideoModel::setDownloadRecordLookup({});
        ViewControllerNavManager::resetTargets();
    }
    static void tap(const std::shared_ptr<ui::Button>& button) {
        button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }

    ns::ManualClockScope clock;
    ns::testing::TempSandbox sandbox;
    // CJK characters as wide as the font size: the title's 20, the note's 11.
    ns::ScopedOverride<ui::TextMeasurer> measurer{std::make_shared<ui::FixedTextMeasurer>()};
    std::shared_ptr<NQPlayControlTopView> bar = NQPlayControlTopView::create(ui::Rect(0, 0, 1024, 44));
    std::shared_ptr<Commands> commands = std::make_shared<Commands>();
    std::map<std::string, std::string> downloads; // vid -> status of the download list
};

// The pair is centred in the bar; a blank title or note is emptied (not kept), and a pair wider than the room
// between the back button and the right-hand buttons (654) shortens the title, never the note.
TEST_F(TopBarTest, TitleAndNoteAreCentredAndOnlyTheTitleIsShortened) {
    const std::string longTitle = [] {
        std::string t;
        for (int i = 0; i < 40; ++i) {
            t += "长";
        }
        return t;
    }();
    const struct {
        std::string title, info, shownTitle, shownInfo;
        ui::Rect titleFrame, infoFrame;
    } cases[] = {
        {"春潮往事", "", "春潮往事", "", {472, 0, 80, 44}, {552, 0, 0, 44}},
        {"春潮往事", "本地视频", "春潮往事", "（本地视频）", {439, 0, 80, 44}, {519, 0, 66, 44}},
        {longTitle, "本地视频", longTitle, "（本地视频）", {185, 0, 588, 44}, {773, 0, 66, 44}},
        {" ", "(null)", "", "", {512, 0, 0, 44}, {512, 0, 0, 44}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownInfo + c.shownTitle.substr(0, 12));
        bar->updateTitle("上一个");
        bar->updateInfo("上一个");
        bar->updateTitle(c.title);
        bar->updateInfo(c.info);
        EXPECT_EQ(bar->lblTitle()->text(), c.shownTitle);
        EXPECT_EQ(bar->lblInfo()->text(), c.shownInfo);
        EXPECT_EQ(bar->lblTitle()->frame(), c.titleFrame);
        EXPECT_EQ(bar->lblInfo()->frame(), c.infoFrame);
    }
}

// The download button by the video and the download list: only a video with download allowed, code rates, the
// album's copyright and no charge can be downloaded; one already in the list shows its state and cannot be
// tapped; a video that fails the test shows the prohibited image whatever the list says.
TEST_F(TopBarTest, DownloadStateFollowsTheVideoAndTheDownloadList) {
    EXPECT_TRUE(bar->downloadButton()->isHidden());
    EXPECT_FALSE(bar->downloadButton()->isEnabled());
    EXPECT_EQ(bar->downloadButton()->frame(), (ui::Rect{834, 2, 44, 44}));
    EXPECT_EQ(bar->favButton()->frame(), (ui::Rect{894, 2, 44, 44}));
    EXPECT_EQ(bar->shareButton()->frame(), (ui::Rect{954, 2, 44, 44}));
    const struct {
        const char* name;
        bool download, rates, pay, copyright;
        const char* listed; // status in the download list, "" none
        const char* image;
        bool enabled;
    } cases[] = {
        {"downloadable", true, true, false, true, "", "mp_download.png", true},
        {"waiting", true, true, false, true, "16", "mp_download_downloading.png", false},
        {"finished", true, true, false, true, "4", "mp_download_ok.png", false},
        {"paid", true, true, true, true, "", "mp_download_prohibit.png", false},
        {"no copyright", true, true, false, false, "", "mp_download_prohibit.png", false},
        {"no rates", true, false, false, true, "", "mp_download_prohibit.png", false},
        {"not allowed but listed", false, true, false, true, "4", "mp_download_prohibit.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto video = std::make_shared<VideoModel>();
        video->setId("200001");
        video->setMid("m200001");
        video->setDownload(c.download);
        video->setPay(c.pay);
        if (c.rates) {
            video->set__brList(std::vector<std::string>{"mp4_350", "mp4_1000"});
        }
        downloads.clear();
        if (*c.listed) {
            downloads["200001"] = c.listed;
        }
        bar->updateDownloadButtonStateIsCopyrighPermitted(video, 0, c.copyright);
        EXPECT_FALSE(bar->downloadButton()->isHidden());
        EXPECT_EQ(bar->downloadImage(), c.image);
        EXPECT_EQ(bar->downloadButton()->isEnabled(), c.enabled);
    }
    bar->updateDownloadButtonStateIsCopyrighPermitted(nullptr, 0, true);
    EXPECT_EQ(bar->downloadImage(), "mp_download_prohibit.png");
}

// The favourite button reads the history table: a favourite, a follow of an updating series, and a follow of a
// series that stopped updating, which the table turns back into a favourite (its push registration allowed).
TEST_F(TopBarTest, FavouriteStateComesFromTheHistoryTable) {
    SqlDBHelper::close();
    ASSERT_TRUE(SqlDBHelper::setUp()->isOpen());
    TVUpdatePush::Operations pushes;
    pushes.add = [](const std::string&) { return true; };
    pushes.del = [](const std::string&) { return true; };
    TVUpdatePush::install(pushes);
    auto record = [](const std::string& id, bool updating, const char* type) {
        MovieInfo info;
        info.setMovie_ID(id);
        info.setBUpdating(updating ? 1 : 0);
        info.setData_type(std::string(type));
        return info;
    };
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(record("1", false, HistoryCommand::kFavourite)));
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(record("2", true, HistoryCommand::kFollow)));
    ASSERT_TRUE(HistoryCommand::insertWithMovieInfo(record("3", true, HistoryCommand::kFollow)));
    const struct {
        const char* id;
        bool updating;
        const char* image;
    } cases[] = {
        {"1", false, "md_fav_hightlight.png"}, {"2", true, "md_follow_select.png"},
        {"3", false, "md_fav_hightlight.png"}, {"4", false, "md_fav_normal.png"},
        {"4", true, "md_follow_normal.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.updating ? " updating" : ""));
        bar->updateShareButtonImage("md_share_select.png");
        bar->updateFavoriteButtonStatePlayStatus(record(c.id, c.updating, ""), 0);
        EXPECT_EQ(bar->favImage(), c.image);
        EXPECT_FALSE(bar->favButton()->isHidden());
        EXPECT_TRUE(bar->favButton()->isEnabled());
        EXPECT_EQ(bar->shareImage(), "md_share_normal.png");
    }
    EXPECT_TRUE(HistoryCommand::searchByMovieIdAndDataType("3", HistoryCommand::kFavourite).has_value());
    TVUpdatePush::install({});
    SqlDBHelper::close();
}

// The buttons' commands; share turns its image to "selected" even for a delegate that does not handle it; back
// closes a player opened as the full-screen pop-up at once and otherwise asks for half screen.
TEST_F(TopBarTest, ButtonsSendTheirCommands) {
    bar->updateDownloadButtonImageEnable("mp_download.png", true);
    bar->updateFavoriteButtonEnable(true);
    bar->updateShareButtonStatePlayStatus(nullptr, 0);
    tap(bar->downloadButton());
    tap(bar->favButton());
    tap(bar->shareButton());
    EXPECT_EQ(bar->shareImage(), "md_share_select.png");
    bar->updateScreenLockedState(false);
    EXPECT_EQ(commands->sent, (std::vector<std::string>{"download", "favourite", "share", "unlock"}));

    bar->hideControl();
    EXPECT_TRUE(bar->downloadButton()->isHidden());
    EXPECT_TRUE(bar->favButton()->isHidden());
    EXPECT_TRUE(bar->shareButton()->isHidden());

    std::vector<bool> dismissed;
    ViewControllerNavManager::targets().dismissPlayer = [&](bool animated) { dismissed.push_back(animated); };
    int initialStyle = 0;
    bar->setInitialPlayerStyleLookup([&] { return initialStyle; });
    commands->sent.clear();
    tap(bar->btnBack());
    EXPECT_EQ(commands->sent, std::vector<std::string>{"style0"});
    initialStyle = 1;
    tap(bar->btnBack());
    EXPECT_EQ(commands->sent, std::vector<std::string>{"style0"});
    EXPECT_EQ(dismissed, std::vector<bool>{false});

    auto lone = NQPlayControlTopView::create(ui::Rect(0, 0, 1024, 44));
    lone->updateShareButtonStatePlayStatus(nullptr, 0);
    tap(lone->shareButton());
    EXPECT_EQ(lone->shareImage(), "md_share_select.png");
}

} // namespace
