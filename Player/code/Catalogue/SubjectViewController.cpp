#include "Player/code/Catalogue/SubjectViewController.h"

#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

SubjectViewController::SubjectViewController(int type, std::string subjectId)
    : type_(type), subjectId_(std::move(subjectId)) {
    setType(type);
}

void SubjectViewController::setType(int type) {
    type_ = type;
    setTitle(type == 2 ? "排行榜" : "专题");
}

void SubjectViewController::loadView() {
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 1024, 768));
    view->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    auto label = std::make_shared<ui::Label>(ui::Rect(0, 330, 1024, 40));
    label->setText(title());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(24));
    label->setBackgroundColor(ui::Color::clearColor());
    view->addSubview(label);
    setView(view);
}
