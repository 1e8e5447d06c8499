#pragma once

// What the base-page tests share: a page whose class name says where a jump landed, and the alert texts of the
// manager installed for the toolkit's alerts as the app does at launch.

#include "Player/code/PageBase/NQAlertMsgManager.h"
#include "Utility/AlertTexts.h"
#include "platform/uikit/ViewController.h"

#include <memory>
#include <string>

class NamedPage : public ui::ViewController {
public:
    explicit NamedPage(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

// The built-in texts for the test's life (the manager's table is reset on both ends).
struct AlertTextsScope {
    AlertTextsScope() {
        NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
        AlertTexts::install(
            [](int id) { return NQAlertMsgManager::shareAlertManageInstance()->getNQAlertMsgByAlertID(id); },
            [](int id) { return NQAlertMsgManager::shareAlertManageInstance()->getNQAlertTitleByAlertID(id); });
    }
    ~AlertTextsScope() {
        AlertTexts::install({}, {});
        NQAlertMsgManager::shareAlertManageInstance()->resetForTesting();
    }
};
