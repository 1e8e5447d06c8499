/*
 * Builds the views of the account forms and checks what is typed into them, as free functions that
 * keep no state of their own. A page makes its table first, sizes the fields from the table's
 * width, keeps the fields itself, and puts them into the cells that formCell hands out. The checks
 * answer with an alert number or a flag and leave the showing of a message to the caller.
 */
#include "Player/code/Account/AccountFormParts.h"

#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/ViewAdditions/SubView.h"
#include "platform/foundation/Strings.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "platform/uikit/TableViewCell.h"
#include "service/ServiceConfiguration.h"
#include "ui/NQButtonWithCheckBox.h"
#include "ui/NQTableViewCellWithCustomSeparator.h"
#include "ui/NQTableViewWithShadow.h"
#include "ui/NQTextField.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"

namespace account_form {

void styleWhiteBox(ui::View& view) {
    view.setBackgroundColor(ui::Color::whiteColor());
    view.layer()->setCornerRadius(10);
    view.layer()->setBorderWidth(1);
    view.layer()->setBorderColor(palette::lineGrey());
}

std::shared_ptr<NQTableViewWithShadow> makeFormTable(const ui::Rect& frame) {
    auto table = std::make_shared<NQTableViewWithShadow>(frame, ui::TableViewStyle::Plain);
    styleWhiteBox(*table);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAlwaysBounceVertical(false);
    table->setBounces(false);
    return table;
}

std::shared_ptr<NQTableViewWithShadow> makeCompletionList(const ui::Rect& frame) {
    auto list = std::make_shared<NQTableViewWithShadow>(frame, ui::TableViewStyle::Plain);
    list->setBackgroundColor(ui::Color::whiteColor());
    list->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    list->setAlwaysBounceVertical(false);
    list->layer()->setBorderWidth(1);
    list->layer()->setBorderColor(palette::lineGrey());
    // It stays out of sight until AccountFormPage::showCompletions finds something to offer.
    list->setHidden(true);
    return list;
}

std::shared_ptr<NQTextField> makeField(double tableWidth, const std::string& placeholder) {
    // Ten points are left free on either side: in a table 520 wide the field runs from x 10 to x
    // 510.
    auto field = std::make_shared<NQTextField>(ui::Rect(10, 0, tableWidth - 20, kRowHeight));
    field->setBackgroundColor(ui::Color::clearColor());
    field->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    field->setTextColor(palette::darkText());
    field->setFont(ui::Font::systemFont(16));
    field->setTextAlignment(ui::TextAlignment::Left);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setEnablesReturnKeyAutomatically(true);
    field->setPlaceholder(placeholder);
    return field;
}

std::shared_ptr<ui::TableViewCell> formCell(ui::TableView& table, const std::string& identifier, int row, int rows,
                                            RowContent content) {
    // A reused cell still has the state of the row it served before, so what depends on the row is
    // set again below, whether the cell is new or not.
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (!cell) {
        cell = std::make_shared<NQTableViewCellWithCustomSeparator>(ui::TableViewCellStyle::Default, identifier);
    }
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(ui::Color::clearColor());
    // A reused cell may still contain another row's field, and adding a second one would lay the
    // two over each other. Text rows are left alone because their label lives in the same content
    // view.
    if (content == RowContent::Field) {
        removeSubViews(*cell->contentView());
    }
    // The table may hand back a cell of another class, for which the cast gives null and the
    // separator step is skipped.
    if (auto custom = std::dynamic_pointer_cast<NQTableViewCellWithCustomSeparator>(cell);
        custom && custom->viewSeparator()) {
        // The line takes the last point of the row: y 45 in a row of 46.
        custom->viewSeparator()->setFrame(ui::Rect(0, kRowHeight - 1, table.frame().width(), 1));
        // Set both ways because of reuse: with two rows, row 0 shows its line and row 1 hides it,
        // even when the cell came from the other row.
        custom->viewSeparator()->setHidden(row == rows - 1);
    }
    return cell;
}

std::shared_ptr<NQUIButton> makeOutlinedButton(const ui::Rect& frame, const std::string& title, const ui::Color& colour,
                                               double fontSize) {
    auto button = std::make_shared<NQUIButton>(frame);
    // The colour's components run from 0 to 1 while the button takes them on a scale of 255, so
    // 0.2 is passed as 51.
    button->setBorderColorWithRedWithColorGreenWithColorBlue(colour.red() * 255, colour.green() * 255,
                                                             colour.blue() * 255);
    button->setTitleForState(title, ui::ControlStateNormal);
    button->setTitleColorForState(colour, ui::ControlStateNormal);
    button->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    button->setBGColorForState(colour, ui::ControlStateHighlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(fontSize));
    return button;
}

std::shared_ptr<NQButtonWithCheckBox> makeAgreeBox(const ui::Rect& frame) {
    auto box = std::make_shared<NQButtonWithCheckBox>(frame);
    box->setTitleForState(std::string("同意"), ui::ControlStateNormal);
    box->lblTitle()->setTextColor(palette::greyText());
    box->setSelected(true);
    return box;
}

std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame, const ui::Color& colour) {
    auto link = std::make_shared<ui::Button>(frame);
    // The title is a plain C string; it has to become a std::string before + can join it to the
    // quotation marks.
    link->setTitleForState("《" + std::string(kAgreementTitle) + "》", ui::ControlStateNormal);
    link->setTitleColorForState(colour, ui::ControlStateNormal);
    link->titleLabel()->setFont(ui::Font::systemFont(15));
    link->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    return link;
}

PasswordFields makePasswordFields(double tableWidth) {
    PasswordFields fields{makeField(tableWidth, "请输入密码（6-16位数字或字母）"), makeField(tableWidth, "请确认密码")};
    // The loop copies the pointers, not the fields, so these settings reach the two fields that
    // are returned.
    for (const auto& field : {fields.password, fields.confirmation}) {
        field->setSecureTextEntry(true);
        field->setClearsOnBeginEditing(true);
    }
    fields.password->setReturnKeyType(ui::ReturnKeyType::Next);
    fields.confirmation->setReturnKeyType(ui::ReturnKeyType::Done);
    return fields;
}

int passwordProblem(const std::string& password, const std::string& confirmation, bool agreed) {
    // The first failed check decides the answer, so only one problem is reported at a time. A
    // valid password with a different confirmation gives 37 even when the agreement is not ticked
    // either; 35 appears only once both entries are right.
    if (!isValidPassword(password)) {
        return 36;
    }
    if (isBlankString(confirmation) || confirmation != password) {
        return 37;
    }
    return agreed ? 0 : 35;
}

std::string cutToLength(const std::string& text, std::size_t limit) {
    // Length is counted in UTF-16 units, not bytes: a common Chinese character counts as one
    // although it takes three bytes in UTF-8, and most emoji count as two.
    return ns::utf16Length(text) > limit ? ns::utf16Substring(text, 0, limit) : text;
}

bool applyLengthLimit(ui::TextField& field, std::size_t limit) {
    // Text within the limit is not written back. This also ends the round trip of a cut: the
    // shortened text reaches textFieldChange as a new change, comes here again, and now fits.
    if (ns::utf16Length(field.text()) <= limit) {
        return false;
    }
    field.setText(cutToLength(field.text(), limit));
    return true;
}

std::string accountPageUrl(const std::string& path) {
    // The two parts are joined as they are, with no slash put between them, so the host and the
    // path must supply it themselves.
    return ServiceConfiguration::shared()->accountHost() + path;
}

} // namespace account_form
