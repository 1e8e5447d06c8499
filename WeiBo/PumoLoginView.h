#pragma once
// PumoLoginView: the dialog in which the user logs in to the service's own community with an e-mail address and
// a password. It checks the two entries (alerts for a blank or malformed address and an empty password) and
// hands them to its delegate, which performs the login; it never talks to the service itself. On the pad it does
// not place itself: show() hands it to the sharing engine, whose result delegate puts it into its own screen
// (the detail page's share-login panel). The dialog stays after a login request; its delegate closes it.
//
// The pad layout is 695 x 300: the logo across the top, the account and password rows, "登录" and "取消". When
// the host resizes it, the scroll view and the tap view follow; the rest keeps its place.
//
// Made with ns::make (fields, taps and buttons call back). Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/View.h"
#include "ui/NQDoubleTapViewDelegate.h"

#include <memory>
#include <string>

class NQDoubleTapView;
class PumoLoginDelegate;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

class PumoLoginView : public ui::View,
                      public ui::TextFieldDelegate,
                      public NQDoubleTapViewDelegate,
                      public ui::ScrollViewDelegate,
                      public ns::Object {
public:
    static constexpr double kWidth = 695;
    static constexpr double kHeight = 300;
    static constexpr const char* kCancelCode = "60658";
    static constexpr int kMalformedEmailAlertTag = 444;

    PumoLoginView();
    ~PumoLoginView() override;
    std::string className() const override { return "PumoLoginView"; }

    std::shared_ptr<PumoLoginDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PumoLoginDelegate> delegate) { delegate_ = std::move(delegate); }

    void show(bool animated);
    void close(bool animated);
    void login();
    void cancelLogin();
    void cancel();
    void downloadPumo();
    // Alert and keyboard for a blank or malformed address; true when it passes.
    bool isValidEmail(const std::string& text);
    bool isValidPassword(const std::string& text);

    void singleTap(NQDoubleTapView* view) override;
    void doubleTap(NQDoubleTapView* view) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldEndEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<ui::ImageView>& picView() const { return picView_; }
    const std::shared_ptr<ui::TextField>& userTextField() const { return userTextField_; }
    const std::shared_ptr<ui::TextField>& passwordTextField() const { return passwordTextField_; }
    const std::shared_ptr<ui::Label>& userLabel() const { return userLabel_; }
    const std::shared_ptr<ui::Label>& passwordLabel() const { return passwordLabel_; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return loginBtn_; }
    const std::shared_ptr<ui::Button>& cacelBtn() const { return cacelBtn_; }
    const std::shared_ptr<NQDoubleTapView>& tapView() const { return tapView_; }
    ui::TextField* editingTextField() const { return editingTextField_; }

protected:
    void didMake() override;

private:
    void pumoZazeView();
    std::shared_ptr<ui::View> entryRow(double y, const std::string& caption, std::shared_ptr<ui::Label>& label,
                                       std::shared_ptr<ui::TextField>& field);
    void resignFields();

    std::weak_ptr<PumoLoginDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<NQDoubleTapView> tapView_;
    std::shared_ptr<ui::ImageView> picView_;
    std::shared_ptr<ui::TextField> userTextField_;
    std::shared_ptr<ui::Label> userLabel_;
    std::shared_ptr<ui::TextField> passwordTextField_;
    std::shared_ptr<ui::Label> passwordLabel_;
    std::shared_ptr<ui::Button> loginBtn_;
    std::shared_ptr<ui::Button> cacelBtn_;
    ui::TextField* editingTextField_ = nullptr; // set while a field edits; read by nothing else
};
