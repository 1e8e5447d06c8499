// The detail page's share view: the grid of share platforms with their link state, the link button that logs a
// platform in (on the share-login view) or out, and the sharing engine's reports while the page is its result
// delegate: the platform's login view placed on the share-login view, a failed login, a logout and a send.
#include "Player/code/Detail/MovieDetailViewController.h"
#include "Player/code/Detail/NQPopMovieDetailView.h"
#include "Utility/AlertTexts.h"
#include "Utility/NetworkReachability.h"
#include "WeiBo/NQCommonMethod.h"
#include "WeiBo/NQShareCell.h"
#include "WeiBo/NQWeiboComposerView.h"
#include "WeiBo/ShareConfiguration.h"
#include "WeiBo/WeiboSharedEngine.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "service/MovieDetailModel.h"
#include "service/VideoListModel.h"
#include "service/VideoModel.h"
#include "ui/NQAlertView.h"
#include "ui/NQMatrixViewEx.h"
#include "ui/NQUIButton.h"

#include <array>
#include <numbers>
#include <optional>

namespace {

// The matrix callbacks divide the same grid by kShareColumns, so both constants have to hold the
// same number; otherwise a cell's position would no longer lead to the platform that was tapped.
constexpr int kGridColumns = 4;
// Equals the 150 by 150 that the matrix callbacks return for the share grid. Four such columns and
// two rows fill the 600 by 300 frame set in loadViewShare.
constexpr double kShareCellSide = 150;
constexpr int kLogOutAlertId = 121;
constexpr int kShareSentAlertId = 120;
// The reuse identifier that matrixViewSectionIndentifierIndexPath answers for the share grid. That
// method spells the string out again, so a change here needs the same change there.
constexpr const char* kShareCell = "shareMatrixCell";

struct Platform {
    const char* image;
    // The engine's number for the platform, which is not its place in the table: the second entry
    // has type 0.
    int shareType;
    const char* loginTitle;
};

// Grid order: the own social service first (left out for a paid album), then the microblogs and the rest.
constexpr std::array<Platform, 5> kPlatforms{{
    {"md_share_pumo.png", 5, "蒲墨"},
    {"md_share_sina.png", 0, "新浪网"},
    {"md_share_tencent.png", 2, "腾讯微博"},
    {"md_share_renren.png", 4, "人人网"},
    {"md_share_qzone.png", 3, "腾讯空间"},
}};

// Gives null for a type that the table lacks, and loadViewShareLogin then leaves the title bar as
// it was.
const char* loginTitleOf(int shareType) {
    for (const auto& platform : kPlatforms) {
        if (platform.shareType == shareType) {
            return platform.loginTitle;
        }
    }
    return nullptr;
}

// Without an engine a platform counts as not linked, so its button offers to link. Any status
// other than 0 counts as linked.
bool isLinked(int shareType) {
    const auto engine = WeiboSharedEngine::sharedWeiboSharedEngine();
    return engine && engine->getStatusByShareType(shareType) != 0;
}

// The composer's title (on the page's title bar) and icon by platform; WeChat keeps both as they are.
struct ComposerLook {
    const char* title;
    const char* icon;
};

std::optional<ComposerLook> composerLookOf(int shareType) {
    switch (shareType) {
    case 0:
        return ComposerLook{"新浪分享", "md_share_sina.png"};
    case 2:
        return ComposerLook{"腾讯微博分享", "md_share_tencent.png"};
    case 3:
        return ComposerLook{"QQ空间分享", "md_share_qzone.png"};
    case 4:
        return ComposerLook{"人人分享", "md_share_renren.png"};
    case 5:
        return ComposerLook{"蒲墨分享", "md_share_pumo.png"};
    default:
        return std::nullopt;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The platforms

int MovieDetailViewController::sharePlatformCount() const {
    // Without a device object the page is treated as a pad. A pad shows 5 platforms, or 4 when the
    // album can't go to the own service, because platformAtPosition then skips the first table
    // entry.
    const auto device = ui::Device::currentDevice();
    const bool pad = !device || device->userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    const bool ownService = movieDetail_ && movieDetail_->isShareToVelbrookSupported();
    return (pad ? 5 : 6) - (ownService ? 0 : 1);
}

// Takes an index into kPlatforms, not a grid position, so callers pass the position through
// platformAtPosition first. An index outside the table yields 0.
int MovieDetailViewController::getShareType(int platform) {
    if (platform < 0 || platform >= static_cast<int>(kPlatforms.size())) {
        return 0;
    }
    return kPlatforms[static_cast<std::size_t>(platform)].shareType;
}

// Turns a grid position into a table index. Without the own service everything moves up one place:
// position 0 is then table entry 1, whose share type is 0, and position 3 is entry 4.
int MovieDetailViewController::platformAtPosition(int position) const {
    const bool ownService = movieDetail_ && movieDetail_->isShareToVelbrookSupported();
    return ownService ? position : position + 1;
}

// ---------------------------------------------------------------------------------------------------------------
// The share view

void MovieDetailViewController::shareButtonAction() {
    // The shared text and address come from the first video, so with no video loaded the button
    // does nothing.
    const auto first = videoAt(0);
    if (!first) {
        return;
    }
    // Both values are kept in members because they are needed later, when the engine reports a
    // login and the composer is filled. The last argument is false since composerText adds the
    // address itself; QQ zone is the case where it stays out.
    shareJujiDetailInfo_ = NQCommonMethod::shareTextForVPlayVideoWithVideoIdNeedAppendUrl(
        first->nameCn().value_or(""), first->id().value_or(""), false);
    shareUrl_ = NQCommonMethod::playUrlForVPlayVideo(first->id().value_or(""));
    transitionFromFlipViewToFlipView(flipViewBaseInfo_, flipViewShare_);
}

// Runs after each flip to the share view. The grid and the note are built on the first visit and
// kept; the reload on each visit brings the link states up to date, for instance after coming back
// from a login.
void MovieDetailViewController::loadViewShare() {
    if (!shareMatrixView_) {
        shareMatrixView_ = makeMatrixViewEx(ui::Rect(50, 50, 600, 300), false);
        flipViewShare_->addSubview(shareMatrixView_);
        auto note = std::make_shared<ui::ImageView>(ui::Rect(85.5, flipViewShare_->frame().height() - 120, 526, 38));
        note->setImage(ui::Image::imageNamed("share_font.png"));
        flipViewShare_->addSubview(note);
    }
    if (const auto engine = WeiboSharedEngine::sharedWeiboSharedEngine()) {
        // The cast picks the delegate base of this object, so that the same kind of pointer is
        // compared. The delegate is set again only when another object holds that place.
        if (engine->resultDelegate().get() != static_cast<WeiBoSharedDelegate*>(this)) {
            engine->setResultDelegate(ns::weakSelf<WeiBoSharedDelegate>(this));
        }
    }
    shareMatrixView_->reloadData();
}

std::shared_ptr<ui::TableViewCell> MovieDetailViewController::shareCell(ui::TableView& strip, ns::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<NQShareCell>(strip.dequeueReusableCellWithIdentifier(kShareCell));
    if (!cell) {
        // What is set in this branch stays with the cell when it is reused. The quarter turn and
        // the button handler therefore belong here: adding the handler on each reuse would pile up
        // targets.
        cell = std::make_shared<NQShareCell>(ui::TableViewCellStyle::Default, kShareCell);
        cell->setFrame(ui::Rect(0, 0, kShareCellSide, kShareCellSide));
        cell->resetWithSizeCell(kShareCellSide);
        cell->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        cell->shareButton()->setTitleForState("关联", ui::ControlStateNormal);
        cell->shareButton()->setTitleForState("取消关联", ui::ControlStateSelected);
        cell->shareButton()->addTarget(
            ns::weakSelf(this),
            [this](ui::Control* control, const ui::Event*) {
                // The handler reads the index and the selected state at the moment of the press,
                // so one handler serves a cell that is reused for different platforms.
                if (auto* button = dynamic_cast<NQUIButton*>(control)) {
                    shareLogin(button->index(), button->isSelected());
                }
            },
            ui::ControlEventTouchUpInside);
    }
    // A section is one row of the grid and a row within it is a column: section 1, row 0 is
    // position 1 * 4 + 0 = 4, the fifth cell.
    const int position = indexPath.section * kGridColumns + indexPath.row;
    const int platform = platformAtPosition(position);
    const int type = getShareType(platform);
    // The button carries the grid position, not the share type; shareLogin maps it again through
    // platformAtPosition.
    cell->shareButton()->setIndex(position);
    const bool known = platform >= 0 && platform < static_cast<int>(kPlatforms.size());
    cell->bgImageView()->setImage(known ? ui::Image::imageNamed(kPlatforms[static_cast<std::size_t>(platform)].image)
                                        : nullptr);
    // Selected means linked. This chooses between the two button titles and also decides whether a
    // press logs in or out, so it must be set for reused cells too.
    const bool linked = isLinked(type);
    cell->shareButton()->setSelected(linked);
    cell->associateImageView()->setHidden(!linked);
    return cell;
}

// A linked platform is logged out without leaving the share view. An unlinked one is opened on the
// share-login view. With no network, neither is tried.
void MovieDetailViewController::shareLogin(int position, bool linked) {
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    const int type = getShareType(platformAtPosition(position));
    if (linked) {
        if (const auto engine = WeiboSharedEngine::sharedWeiboSharedEngine()) {
            engine->LogOutNqContentSharePlatformByShareTypeResultDelegate(type,
                                                                          ns::weakSelf<WeiBoSharedDelegate>(this));
        }
    } else {
        // The flip comes first because addContentToShareLoginView drops content while the
        // share-login view is not on the page, and the engine may hand over its login view as soon
        // as it is asked.
        transitionFromFlipViewToFlipView(flipViewShare_, flipViewShareLogin_);
        loadViewShareLogin(type);
    }
    if (shareMatrixView_) {
        shareMatrixView_->reloadData();
    }
}

void MovieDetailViewController::loadViewShareLogin(int shareType) {
    if (const char* title = loginTitleOf(shareType)) {
        lblTitle()->setText(title);
    }
    // The loop runs over a copy of the list, since removing a child changes the view's own list.
    // Clearing here keeps the last platform's login view from showing while the next one loads.
    for (const auto& child : std::vector(flipViewShareLogin_->subviews())) {
        child->removeFromSuperview();
    }
    if (const auto engine = WeiboSharedEngine::sharedWeiboSharedEngine()) {
        engine->enterNqContentSharePlatformByShareTypeResultDelegate(shareType,
                                                                     ns::weakSelf<WeiBoSharedDelegate>(this));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The engine's reports

void MovieDetailViewController::weiBoLoginView(const std::shared_ptr<ui::View>& view) {
    if (!view) {
        return;
    }
    // The tag lets closeLoginViewOfShareLogin find this view and take it away on the way back to
    // the share view. Other login views get no tag here and stay until the share-login view is
    // next cleared.
    if (view->className() == "PumoLoginView") {
        view->setTag(kLoginViewTag);
    }
    if (const auto popUp = NQPopMovieDetailView::sharedPopMovieDetailView()) {
        popUp->addContentToShareLoginView(view);
    }
}

void MovieDetailViewController::weiBoSharePlatformLoginSuccShareContent(int shareType, const std::string&) {
    // One composer serves all platforms. It is made with the first share type, so the type, text
    // and look have to be set again below on each login.
    if (!composerView_) {
        composerView_ = ns::make<NQWeiboComposerView>(shareType);
        composerView_->setDelegate(ns::weakSelf<WeiBoComposerViewDelegate>(this));
    }
    composerView_->setShareType(shareType);
    composerView_->setAppendText(composerText(shareType, shareJujiDetailInfo_, shareUrl_));
    if (const auto look = composerLookOf(shareType)) {
        lblTitle()->setText(look->title);
        composerView_->setshareIconImage(look->icon);
    }
    if (movieDetail_) {
        composerView_->setMovieIds(movieDetail_->cid().value_or(""), movieDetail_->getAlbumId(), "");
        composerView_->setPumoAlbumInfo(movieDetail_->getVelbrookAlbumInfo());
    }
    composerView_->show();
    // The platform has just been linked, so the grid is drawn again to show it.
    if (shareMatrixView_) {
        shareMatrixView_->reloadData();
    }
}

std::string MovieDetailViewController::composerText(int shareType, const std::string& text, const std::string& url) {
    // QQ zone takes the text alone; the others the text, the play address and where to download the app.
    if (shareType == NQWeiboComposerView::kQQZoneShareType) {
        return text;
    }
    // With text "A" and address "u" the result is "A u", then the download hint, the site and a
    // closing space.
    return text + " " + url + "下载猛戳" + ShareConfiguration::shared()->downloadSite + " ";
}

void MovieDetailViewController::weiBoSharePlatformLoginFailLoginFailTypeErrorMsg(int /*shareType*/, int failType,
                                                                                 const std::string& message) {
    // A cancelled login needs no message. transitionToBase goes back one step, so from the
    // share-login view the user lands on the share view.
    if (failType == WeiBoSharedDelegate::kLoginCancelled) {
        transitionToBase();
        return;
    }
    // An expired login shows the message that came with the report; other failures get one fixed
    // text, and their message is not shown.
    const std::string text = failType == WeiBoSharedDelegate::kLoginExpired ? message : "登录失败！";
    auto alert = std::make_shared<NQAlertView>("", text, ns::weakSelf<ui::AlertViewDelegate>(this),
                                               std::optional<std::string>("确定"), std::vector<std::string>{});
    // The page is the delegate of other alerts too, such as the low-space warning, and the tag
    // tells them apart.
    alert->setTag(kShareLoginFailedAlertTag);
    alert->show();
}

void MovieDetailViewController::weiBoSharePlatformLogOut(int /*shareType*/) {
    // The tip and the reload are queued on the main queue because they touch views, so neither has
    // happened yet when this method returns.
    ns::dispatchAsyncMain(ns::guard(this, [this] {
        showTip(AlertTexts::message(kLogOutAlertId));
        if (shareMatrixView_) {
            shareMatrixView_->reloadData();
        }
    }));
}

// The loading sign goes before the composer closes. Without a composer nothing happens, not even
// the tip.
void MovieDetailViewController::weiBoSharePlatformSendSuccess(int /*shareType*/) {
    if (composerView_) {
        composerView_->removeLoading();
        NQWeiboComposerView::showTip(AlertTexts::message(kShareSentAlertId));
        composerView_->close();
    }
}

// The composer is not closed, so the user's text is still there for another try; only the loading
// sign and the keyboard go. The tip appears even without a composer.
void MovieDetailViewController::weiBosharePlatformSendFailError(int /*shareType*/, const std::string& /*error*/) {
    if (composerView_) {
        composerView_->removeLoading();
        composerView_->endEditing(true);
    }
    NQWeiboComposerView::showTip("分享失败");
}

// ---------------------------------------------------------------------------------------------------------------
// Sending

ns::Value MovieDetailViewController::getPumoParams() const {
    // The account values come from the user defaults and the description from the composer as it
    // stands at the time of the call. A missing composer or detail gives an empty string, so the
    // set of keys stays the same.
    const auto defaults = ns::UserDefaults::standardUserDefaults();
    return ns::Value::dictionaryOf({{"uid", defaults->stringForKey("pumo_uid")},
                                    {"nick", defaults->stringForKey("pumo_nick")},
                                    {"type", "6"},
                                    {"desc", composerView_ ? composerView_->getShareContentText() : std::string()},
                                    {"album", movieDetail_ ? movieDetail_->getVelbrookAlbumInfo() : std::string()},
                                    {"version", "2.1.0"},
                                    {"agent", "ios"}});
}

void MovieDetailViewController::sendMessage(int shareType) {
    const auto engine = WeiboSharedEngine::sharedWeiboSharedEngine();
    if (!composerView_ || !engine) {
        return;
    }
    const std::string text = composerView_->getShareContentText();
    switch (shareType) {
    case 0:
    case 2:
        // Types 0 and 2 first hand the engine the text with the poster's address, then fall
        // through to the common send. Without the fall through the content would be set but not
        // sent.
        engine->setWeiBoContentImageURLPlayingURL(text, movieDetail_ ? movieDetail_->icon() : std::string(),
                                                  std::nullopt);
        [[fallthrough]];
    case 3:
    case 4:
        engine->sendContentInfoToSharePlatformByShareTypeContentInfoAndPlayUrl(shareType, text, shareUrl_);
        break;
    case 5:
        // For type 5 the text travels in the parameters, under "desc", which is why the send
        // itself carries an empty string. The parameters must be set before that send.
        engine->setPumoParam(getPumoParams());
        engine->sendContentInfoToSharePlatformByShareTypeContentInfo(5, "");
        break;
    default:
        break; // WeChat and anything else send nothing from here
    }
}
