#pragma once
// BulletinView: my page's about panel. It asks the service for its about answer (cached: a stored answer shows at
// once) and lays out the installed version with an upgrade button when a newer one is offered, the contact lines
// and the introductions of the app and of the service. The answer's upgrade address becomes the app-wide one.
//
// Ownership: the delegate is held weakly. Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/View.h"

#include <functional>
#include <memory>
#include <string>

class NQAboutModel;
class NQUIButton;
namespace ns {
class Value;
} // namespace ns
namespace ui {
class ScrollView;
} // namespace ui

class NQBulletinViewDelegate {
public:
    virtual ~NQBulletinViewDelegate() = default;
    virtual void addLoading(int loadingType) = 0;
    virtual void removeLoading() = 0;
};

class BulletinView : public ui::View, public ns::Object {
public:
    // What the page shows that the answer does not give: configuration.
    struct Settings {
        std::string userGroup;             // the user-group number of its line
        std::string storePage;             // the app's store page (configured), opened when the answer gives no
                                           // upgrade address; without it the button says so
        std::string decoderSourcesAddress; // where the decoder's changed sources are offered
        std::string serviceIntroduction;   // shown when the answer's service introduction is blank
    };
    static const Settings& settings();
    static void setSettings(Settings settings);

    // The app-wide upgrade address, kept by the launch checks above this layer (installed at launch).
    struct UpgradeAddress {
        std::function<std::string()> get;
        std::function<void(std::string)> set;
    };
    static void installUpgradeAddress(UpgradeAddress address);

    explicit BulletinView(const ui::Rect& frame);
    ~BulletinView() override;
    std::string className() const override { return "BulletinView"; }

    std::shared_ptr<NQBulletinViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<NQBulletinViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void refreshData();
    void reloadView();
    // Opens the app-wide upgrade address (http, https or the configured store page only), or says there is none.
    void update();
    static constexpr const char* kUpgradeUnavailable = "升级页面暂不可用";

    const std::shared_ptr<ui::View>& aboutView() const { return aboutView_; }
    const std::shared_ptr<NQUIButton>& updateBtn() const { return updateBtn_; }
    const std::shared_ptr<NQAboutModel>& aboutData() const { return aboutData_; }
    const std::string& version() const { return version_; }
    const std::string& siteUrl() const { return siteUrl_; }
    const std::string& cmail() const { return cmail_; }
    const std::string& telphone() const { return telphone_; }
    const std::string& qiroTitle() const { return qiroTitle_; }
    const std::string& qiroIntro() const { return qiroIntro_; }
    const std::string& appTitle() const { return appTitle_; }
    const std::string& appIntro() const { return appIntro_; }

protected:
    void didMake() override;

private:
    void handleAnswer(const ns::Value& body);
    void showNothing();

    std::weak_ptr<NQBulletinViewDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<ui::View> aboutView_;
    std::shared_ptr<NQUIButton> updateBtn_;
    std::shared_ptr<NQAboutModel> aboutData_;
    std::string version_, siteUrl_, cmail_, telphone_, qiroTitle_, qiroIntro_, appTitle_, appIntro_;
};
