/*
 * Handles what an account form does between its subclass's controls and the account engine. A
 * change in an observed field arrives as a notification and goes to the subclass's
 * textFieldChange, which can pass the text to updateCompletions. That call refills
 * arrayFilterEmail_, and the list's rows are then read back from the same array through
 * completionCell and chooseCompletion. The array therefore has to be replaced before the list is
 * reloaded.
 */
#include "Player/code/Account/AccountFormPage.h"

#include "Player/code/Account/AccountFormParts.h"
#include "Player/code/Account/NQUserCenterEngine.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TableViewCell.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/Palette.h"

namespace {

constexpr double kKeyboardRoom = 120;
constexpr int kRegisterFailedAlertId = 41;

} // namespace

void AccountFormPage::didMake() {
    ucEngine_ = NQUserCenterEngine::userCenterEngine();
    ucEngine_->setDelegate(ns::weakSelf<NQUserCenterEngineDelegate>(this));
}

AccountFormPage::~AccountFormPage() {
    ns::NotificationCenter::shared()->removeObserver(this);
    // The engine is null until didMake has run.
    if (ucEngine_) {
        ucEngine_->setDelegate({});
    }
}

void AccountFormPage::viewWillDisappear(bool animated) {
    CommonPopViewController::viewWillDisappear(animated);
    removeLoading();
}

void AccountFormPage::observe(const std::shared_ptr<NQTextField>& field) {
    field->setDelegate(ns::weakSelf<ui::TextFieldDelegate>(this));
    // This pointer does not own the field. It limits the observation to this one sender and is
    // what textFieldChange receives, so a subclass can tell its fields apart by address.
    ui::TextField* sender = field.get();
    ns::NotificationCenter::shared()->addObserver(
        ns::weakSelf(this), ui::TextFieldTextDidChangeNotification, sender,
        [this, sender](const ns::Notification&) { textFieldChange(*sender); });
}

void AccountFormPage::textFieldDidBeginEditing(ui::TextField&) {
    // The room is added to the frame, not to the current content size, so repeated calls do not
    // add up: a 600-point frame gives 720 each time.
    const ui::Rect content = viewContent()->frame();
    viewContent()->setContentSize(ui::Size{content.width(), content.height() + kKeyboardRoom});
}

void AccountFormPage::textFieldDidEndEditing(ui::TextField&) {
    viewContent()->setContentSize(ui::Size{0, 0});
}

void AccountFormPage::addCompletionList(const ui::Rect& frame) {
    tableViewRelatedEmail_ = account_form::makeCompletionList(frame);
    tableViewRelatedEmail_->setDataSource(ns::weakSelf<ui::TableViewDataSource>(this));
    tableViewRelatedEmail_->setDelegate(ns::weakSelf<ui::TableViewDelegate>(this));
    viewContent()->addSubview(tableViewRelatedEmail_);
}

bool AccountFormPage::isCompletionList(const ui::TableView* table) const {
    // Before addCompletionList the member is null too, so without the first test a null table
    // would count as the list.
    return table != nullptr && table == tableViewRelatedEmail_.get();
}

void AccountFormPage::updateCompletions(const std::string& typed) {
    // No answer and an empty answer both become an empty array, which hides the list.
    arrayFilterEmail_ = getFilterEmailDictionary(typed).value_or(std::vector<std::string>{});
    showCompletions(!arrayFilterEmail_.empty());
}

void AccountFormPage::showCompletions(bool show) {
    if (!tableViewRelatedEmail_) {
        return;
    }
    tableViewRelatedEmail_->setHidden(!show);
    viewContent()->setBounces(!show);
    if (show) {
        // Only a list being shown is reloaded. A hidden one may still hold rows from an earlier
        // array, which is why completionCell and chooseCompletion check their index.
        tableViewRelatedEmail_->reloadData();
    }
}

std::shared_ptr<ui::TableViewCell> AccountFormPage::completionCell(ui::TableView& table, const std::string& identifier,
                                                                   int row) {
    auto cell = account_form::formCell(table, identifier, row, static_cast<int>(arrayFilterEmail_.size()),
                                       account_form::RowContent::Text);
    // A negative row turns into a huge index and fails the same bounds test as a row past the end.
    const auto index = static_cast<std::size_t>(row);
    cell->textLabel()->setTextColor(palette::darkText());
    cell->textLabel()->setFont(ui::Font::systemFont(16));
    cell->textLabel()->setText(index < arrayFilterEmail_.size() ? "  " + arrayFilterEmail_[index] : "");
    return cell;
}

std::optional<std::string> AccountFormPage::chooseCompletion(int row) {
    const auto index = static_cast<std::size_t>(row);
    if (index >= arrayFilterEmail_.size()) {
        return std::nullopt;
    }
    // A copy, so the answer stays valid when a later updateCompletions replaces the array.
    std::string chosen = arrayFilterEmail_[index];
    showCompletions(false);
    return chosen;
}

void AccountFormPage::showRegisterFailure(const std::optional<std::string>& message) {
    removeLoading();
    // An empty message counts as none, so the user gets the fixed alert instead of a blank one.
    if (message && !message->empty()) {
        showAlertTipWithCancelFlag(*message, false);
    } else {
        showAlertTipWithIdentifierWithCancelFlag(kRegisterFailedAlertId, false);
    }
}
