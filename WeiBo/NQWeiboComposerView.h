#pragma once
// NQWeiboComposerView: the panel in which the user edits a share's text before it goes to one platform. It
// counts the text as the microblogs do (an ASCII character 1 unit, a Chinese one 2; charNumber), holds the
// share text to 280 units and shows how many characters remain ("剩余%d字", half the units left). The share
// text is the typed text followed by the download-link text (" (下载软件:<the app's download page>）"), except
// for QQ zone (share type 3), whose share text is the typed text alone; the cut keeps the typed text within 280
// less the link's units for every type. "发布" asks the delegate to send (a blank text gets alert 18 instead);
// "取消" closes the panel.
//
// The panel lives in the detail pop-up's share-login area (ShareLoginHost): show() puts it there and close()
// flips the pop-up back to its information view. The detail pop-up makes one and reuses it for every share.
//
// Made with ns::make (text view, taps, buttons and keyboard observers call back). Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/View.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <memory>
#include <string>
#include <vector>

class LoadingView;
class NQDoubleTapView;
class WeiBoComposerViewDelegate;
namespace ns {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class TableView;
class TableViewDataSource;
} // namespace ui

class NQWeiboComposerView : public ui::View,
                            public ui::TextViewDelegate,
                            public NQDoubleTapViewDelegate,
                            public ns::Object {
public:
    static constexpr int kMaxUnits = 280;
    static constexpr int kQQZoneShareType = 3;
    static constexpr int kBlankTextAlert = 18;
    static constexpr int kLoadingType = 11;
    static constexpr double kPanelWidth = 540;

    explicit NQWeiboComposerView(const ui::Rect& frame);
    explicit NQWeiboComposerView(int shareType);
    ~NQWeiboComposerView() override;
    std::string className() const override { return "NQWeiboComposerView"; }

    std::shared_ptr<WeiBoComposerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WeiBoComposerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    int shareType() const { return shareType_; }
    void setShareType(int shareType) { shareType_ = shareType; }

    const std::string& appendText() const { return appendText_; }
    // The start text: a blank one becomes one blank. It is not cut, even over the limit.
    void setAppendText(const std::string& text);
    void setshareIconImage(const std::string& name);
    static std::string getDownloadUrlAppendText();
    std::string getShareContentText() const;
    // The channel id (or "-") and "<album id or ->_-".
    std::vector<std::string> getShareMovieInfo() const;
    void setMovieIds(const std::string& cid, const std::string& pid, const std::string& vid);
    void setPumoAlbumInfo(const std::string& albumInfo) { albumInfo_ = albumInfo; }
    const std::string& albumInfo() const { return albumInfo_; }

    void sendMsg();
    void cancelSendMsg();
    void postNewStatus();
    void show();
    void close();
    void addLoading();
    void removeLoading();
    static void showTip(const std::string& text);
    void refreshContentPlaceHolderStatus();

    void setFrame(const ui::Rect& frame) override;

    bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& view, ns::Range range,
                                                        const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    void scrollViewDidScroll(ui::ScrollView* scrollView) override;
    void singleTap(NQDoubleTapView* view) override;
    void doubleTap(NQDoubleTapView* view) override;

    const std::shared_ptr<ui::TextView>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& txtCountLabel() const { return txtCountLabel_; }
    const std::shared_ptr<ui::TableView>& dummyTbl() const { return dummyTbl_; }
    const std::shared_ptr<ui::ImageView>& bgShareView() const { return bgShareView_; }
    const std::shared_ptr<ui::ImageView>& shareLogoView() const { return shareLogoView_; }
    const std::shared_ptr<ui::ImageView>& shareIcon() const { return shareIcon_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }
    const std::shared_ptr<NQDoubleTapView>& tapView() const { return tapView_; }
    const std::shared_ptr<LoadingView>& loadingView() const { return loadingView_; }
    bool showingKeyboard() const { return showingKeyboard_; }

protected:
    void didMake() override;

private:
    void buildSubviews();
    void layoutPanel();
    void updateCount();
    // Over the limit: cuts the typed text to fit beside the download link and shows "剩余0字"; true when it cut.
    bool cutWhenOverLimit();
    void keyboardWillShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);

    std::weak_ptr<WeiBoComposerViewDelegate> delegate_;
    int shareType_ = 0;
    std::string appendText_;
    std::string movieCid_;
    std::string moviePid_;
    std::string movieVid_;
    std::string albumInfo_;
    std::shared_ptr<ui::TextView> contentTextView_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::Label> txtCountLabel_;
    std::shared_ptr<ui::TableView> dummyTbl_;
    std::shared_ptr<ui::TableViewDataSource> ruledLines_;
    std::shared_ptr<ui::ImageView> bgShareView_;
    std::shared_ptr<ui::ImageView> shareLogoView_;
    std::shared_ptr<ui::ImageView> shareIcon_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<NQDoubleTapView> tapView_;
    std::shared_ptr<LoadingView> loadingView_;
    bool showingKeyboard_ = false;
};
