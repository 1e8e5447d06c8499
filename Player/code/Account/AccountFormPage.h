#pragma once

// The base of the login and registration forms: a pop-up page with its own account engine (its delegate is the
// page), text fields whose changes come to textFieldChange, room to scroll the form above the keyboard while a
// field edits, the e-mail completion list under the address row, and the prompt of a failed registration.
// The loading view closes when the page leaves the screen.
//
// Made with ns::make. Main thread only; the engine answers on the main thread.

#include "Player/code/Account/NQUserCenterEngineDelegate.h"
#include "Player/code/PageBase/CommonPopViewController.h"
#include "platform/foundation/Object.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TableView.h"
#include "platform/uikit/TextField.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NQTableViewWithShadow;
class NQTextField;
class NQUserCenterEngine;

class AccountFormPage : public CommonPopViewController,
                        public ns::Object,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public ui::TextFieldDelegate,
                        public NQUserCenterEngineDelegate {
public:
    ~AccountFormPage() override;

    void viewWillDisappear(bool animated) override;

    // A change of an observed field's text (also the limits' cuts).
    virtual void textFieldChange(ui::TextField& field) = 0;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;

    const std::shared_ptr<NQUserCenterEngine>& ucEngine() const { return ucEngine_; }
    const std::shared_ptr<NQTableViewWithShadow>& tableViewRelatedEmail() const { return tableViewRelatedEmail_; }
    const std::vector<std::string>& arrayFilterEmail() const { return arrayFilterEmail_; }

protected:
    void didMake() override;

    // The page becomes the field's delegate and hears its text changes.
    void observe(const std::shared_ptr<NQTextField>& field);
    // The completion list at `frame` in the content area, added last so it covers what lies below.
    void addCompletionList(const ui::Rect& frame);
    // The completions of `typed`; the list shows while there are any (the content area stops bouncing meanwhile).
    void updateCompletions(const std::string& typed);
    void showCompletions(bool show);
    bool isCompletionList(const ui::TableView* table) const;
    std::shared_ptr<ui::TableViewCell> completionCell(ui::TableView& table, const std::string& identifier, int row);
    // Hides the list and answers the completion of `row` (nullopt for a row not shown).
    std::optional<std::string> chooseCompletion(int row);
    // The server's message, or alert 41 ("注册失败") when there is none.
    void showRegisterFailure(const std::optional<std::string>& message);

private:
    std::shared_ptr<NQUserCenterEngine> ucEngine_;
    std::shared_ptr<NQTableViewWithShadow> tableViewRelatedEmail_;
    std::vector<std::string> arrayFilterEmail_;
};
