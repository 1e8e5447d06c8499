#include "Player/code/AppShell/NQTabPages.h"

#include "Player/code/Catalogue/IndexViewController.h"
#include "Player/code/Catalogue/SubjectViewController.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/View.h"

namespace NQTabPages {

namespace {

// A page of the shell's own background colour with its title in the middle.
std::shared_ptr<ui::View> titledView(const std::string& title) {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    view->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 330, 1024, 40));
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(24));
    label->setBackgroundColor(ui::Color::clearColor());
    view->addSubview(label);
    return view;
}

} // namespace

ChannelPage::ChannelPage(std::string cid, std::string title, bool album)
    : currentCid_(std::move(cid)), channelTitle_(std::move(title)), album_(album) {
    setTitle(channelTitle_);
}

void ChannelPage::loadView() {
    setView(titledView(channelTitle_));
}

std::shared_ptr<ui::ViewController> makeHomePage() {
    return std::make_shared<IndexViewController>();
}

std::shared_ptr<ui::ViewController> makeSubjectPage(int type) {
    return std::make_shared<SubjectViewController>(type, "");
}

std::shared_ptr<ChannelPage> makeChannelPage(const std::string& cid, const std::string& title, bool album,
                                             bool filtered, const ns::Value& filters) {
    auto page = std::make_shared<ChannelPage>(cid, title, album);
    if (filtered) {
        page->setEnterFilterArray(filters);
        page->setInitType(1);
    }
    return page;
}

} // namespace NQTabPages
