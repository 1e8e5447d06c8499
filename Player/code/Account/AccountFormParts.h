#pragma once

// The pieces the login, registration and password pages share: the white rounded box of their forms, the 46-point
// text fields and rows, the outlined buttons, the agreement box, the cut of a field's text to its longest allowed
// length and the addresses of the account service's web pages. Main thread only.

#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"
#include "ui/Palette.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class Button;
class TableView;
class TableViewCell;
class TextField;
class View;
} // namespace ui
class NQButtonWithCheckBox;
class NQTableViewWithShadow;
class NQTextField;
class NQUIButton;

namespace account_form {

inline constexpr double kRowHeight = 46;
inline constexpr double kFormWidth = 520;

// The form's left edge in a content area of `width`.
inline double formLeft(double width) {
    return (width - kFormWidth) / 2;
}

// White background, corner radius 10, a one-point border in the border grey.
void styleWhiteBox(ui::View& view);
// A plain form table without separators or vertical bounce, in a white box.
std::shared_ptr<NQTableViewWithShadow> makeFormTable(const ui::Rect& frame);
// The e-mail completion list: white, no separators, no bounce, a square border; hidden.
std::shared_ptr<NQTableViewWithShadow> makeCompletionList(const ui::Rect& frame);
// A form field at (10, 0, width - 20, 46): clear, vertically centred, dark text in system font 16, left aligned,
// clear button while editing, return key only with text.
std::shared_ptr<NQTextField> makeField(double tableWidth, const std::string& placeholder);
// The row's cell (reused by `identifier` or made) with its separator under the row, hidden on the last. A field
// row's content view is emptied for its field; a text row keeps its text label.
enum class RowContent { Field, Text };
std::shared_ptr<ui::TableViewCell> formCell(ui::TableView& table, const std::string& identifier, int row, int rows,
                                            RowContent content);
// An outlined button: `colour` border and title, white title and a filled background when highlighted.
std::shared_ptr<NQUIButton> makeOutlinedButton(const ui::Rect& frame, const std::string& title, const ui::Color& colour,
                                               double fontSize);
// The agreement check box "同意", ticked.
std::shared_ptr<NQButtonWithCheckBox> makeAgreeBox(const ui::Rect& frame);
// The link "《悦映服务使用协议》" in `colour`, system font 15, left aligned.
std::shared_ptr<ui::Button> makeAgreementLink(const ui::Rect& frame, const ui::Color& colour);
// The registration forms' password and confirmation fields: secure, emptied as editing begins, returns Next/Done.
struct PasswordFields {
    std::shared_ptr<NQTextField> password;
    std::shared_ptr<NQTextField> confirmation;
};
PasswordFields makePasswordFields(double tableWidth);
// The registration checks after the name's: a password that is not 6-16 letters or digits 36, a confirmation
// empty or different 37, the agreement not ticked 35; 0 when all pass.
int passwordProblem(const std::string& password, const std::string& confirmation, bool agreed);

inline constexpr const char* kAgreementTitle = "悦映服务使用协议";
inline constexpr int kEmptyRegistrationAlertId = 40;

// `text` cut to its first `limit` UTF-16 units, never splitting a character.
std::string cutToLength(const std::string& text, std::size_t limit);
// Cuts the field's text when it is longer than `limit`; answers whether it did.
bool applyLengthLimit(ui::TextField& field, std::size_t limit);

// The account service's page at `path` (configuration: accountHost).
std::string accountPageUrl(const std::string& path);

} // namespace account_form
