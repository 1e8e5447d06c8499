/*
 * Runs the feedback form from typing to outcome. The constructor lays out the controls and didMake
 * connects them; after that, the text callbacks cap the input and decide whether sending is
 * enabled. submitFeedback checks the network, the number and the text, then takes one of two
 * routes by the selected tab: a signed form through the data engine, or the installed problem
 * reporter. Both routes end in handleOutcome, which clears the form on success and leaves it alone
 * on failure. The keyboard handlers set isKeyboardShow_ before asking resetLayout to move the
 * boxes, because the layout depends on that flag.
 */
#include "Player/code/MyPage/Services/FeedbackView.h"

#include "Player/code/MyPage/Services/FeedbackParts.h"
#include "Utility/AlertTexts.h"
#include "Utility/DeviceManager.h"
#include "Utility/ExtensionNSString/HTTPExtensions.h"
#include "Utility/ExtensionNSString/MD5.h"
#include "Utility/ExtensionNSString/StringExtensions.h"
#include "Utility/ExtensionNSString/UserCenter.h"
#include "Utility/NetworkReachability.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Device.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"
#include "service/NQDataModelEngine.h"
#include "service/ServiceConfiguration.h"
#include "service/URLModule.h"
#include "ui/NQAutocloseToastView.h"
#include "ui/NQUIButton.h"
#include "ui/Palette.h"
#include "ui/PlaceHolderTextView.h"
#include "ui/UIButtonConstructor.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Created on first use and empty until setProblemReporter fills it. submitFeedback tests it before
// the call, since calling an empty std::function throws.
FeedbackView::ProblemReporter& problemReporter() {
    static FeedbackView::ProblemReporter reporter;
    return reporter;
}

std::shared_ptr<PlaceHolderTextView> textBox(const ui::Rect& frame, const std::string& placeholder) {
    auto box = std::make_shared<PlaceHolderTextView>(frame);
    box->setBackgroundColor(ui::Color::whiteColor());
    box->setTextColor(palette::darkText());
    box->setFont(ui::Font::systemFont(18));
    box->setTextAlignment(ui::TextAlignment::Left);
    box->setPlaceholder(placeholder);
    box->layer()->setCornerRadius(5);
    return box;
}

void failureAlert(const std::string& title) {
    auto alert = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::optional<std::string>("OK"), std::vector<std::string>());
    alert->show();
}

} // namespace

void FeedbackView::setProblemReporter(ProblemReporter reporter) {
    problemReporter() = std::move(reporter);
}

// The tabs are two halves of a 700-point strip centred in the view: with a width of 1000 they
// start at 150 and 500. The first tab is drawn selected to agree with isSelectAdvice_, which
// starts true; controlButtonAction skips a tab that is already current, so a mismatch here would
// not be corrected by tapping it.
FeedbackView::FeedbackView(const ui::Rect& frame) : RightView(frame) {
    const double w = frame.size.width;
    addviceButton_ = std::make_shared<NQFeedBackControlButton>(ui::Rect((w - 700) / 2, 0, 350, 56));
    addviceButton_->setButtonWithtitle("建议反馈");
    addviceButton_->resetButtonForSelected(true);
    addSubview(addviceButton_);
    questionButton_ = std::make_shared<NQFeedBackControlButton>(ui::Rect(addviceButton_->frame().maxX(), 0, 350, 56));
    questionButton_->setButtonWithtitle("问题反馈");
    questionButton_->resetButtonForSelected(false);
    addSubview(questionButton_);
    // The line covers the bottom 3 points of the 56-point tabs and is added after them so that it
    // stays visible.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 56 - 3, w, 3));
    line->setBackgroundColor(palette::brandBlue());
    addSubview(line);

    editingTextView_ = textBox(ui::Rect((w - 705) / 2, 56 + 30, 705, kTextBoxHeight), kSuggestionHint);
    editingTextView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    addSubview(editingTextView_);
    contactView_ = textBox(ui::Rect(editingTextView_->frame().minX(), editingTextView_->frame().maxY() + 30, 440, 44),
                           "请输入联系方式(电话号码)");
    addSubview(contactView_);

    infoView_ =
        std::make_shared<ui::View>(ui::Rect(contactView_->frame().maxX() + 5, contactView_->frame().minY(), 100, 44));
    infoView_->setBackgroundColor(ui::Color::clearColor());
    double x = 0;
    // The hint is three labels because its star is red. Each is sized to its text, centred in the
    // 44-point row and placed where the previous one ended, which x keeps track of.
    for (const auto& [text, color] : {std::pair<const char*, ui::Color>{"(", palette::greyText()},
                                      {"＊", ui::Color::redColor()},
                                      {"必填)", palette::greyText()}}) {
        auto part = UIButtonConstructor::createLabelWithTextBackgroundColorTextColorTextAlignmentFont(
            text, ui::Color::clearColor(), color, ui::TextAlignment::Left, ui::Font::systemFont(18));
        part->sizeToFit();
        part->setFrame(
            ui::Rect(x, (44 - part->frame().size.height) / 2, part->frame().size.width, part->frame().size.height));
        x += part->frame().size.width;
        infoView_->addSubview(part);
    }
    addSubview(infoView_);

    submitButton_ = std::make_shared<NQUIButton>(ui::Rect((w - 98) / 2, contactView_->frame().maxY() + 60, 98, 34));
    submitButton_->setBorderColorWithRedWithColorGreenWithColorBlue(palette::brandBlue());
    // Grey is the border's idle colour and goes with the disabled state set below;
    // textViewDidChange turns both around once the two boxes are filled.
    submitButton_->layer()->setBorderColor(palette::greyText());
    submitButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlStateHighlighted);
    submitButton_->setBGColorForState(palette::brandBlue(), ui::ControlStateHighlighted);
    submitButton_->setTitleColorForState(palette::greyText(), ui::ControlStateDisabled);
    submitButton_->setTitleForState(std::string("发送"), ui::ControlStateNormal);
    submitButton_->setEnabled(false);
    addSubview(submitButton_);
    isShowFeedBackKeyBoard_ = false;
}

FeedbackView::~FeedbackView() {
    // The observers end with the page (owned by its weak self); the boxes give up the keyboard.
    editingTextView_->resignFirstResponder();
    contactView_->resignFirstResponder();
}

// The wiring stands apart from the constructor because it needs weak pointers to this object, and
// no shared owner exists yet while a constructor runs.
void FeedbackView::didMake() {
    for (const auto& tab : {addviceButton_, questionButton_}) {
        tab->addTarget(
            ns::weakSelf(this), [this](ui::Control* sender, const ui::Event*) { controlButtonAction(sender); },
            ui::ControlEventTouchUpInside);
    }
    submitButton_->addTarget(
        ns::weakSelf(this), [this](ui::Control*, const ui::Event*) { submitFeedback(); },
        ui::ControlEventTouchUpInside);
    // Both boxes report to this one delegate, so the unit cap and the return key rule hold for the
    // contact box as well, and a change in either one re-evaluates the send button.
    editingTextView_->setTextViewDelegate(ns::weakSelf<ui::TextViewDelegate>(this).lock());
    contactView_->setTextViewDelegate(ns::weakSelf<ui::TextViewDelegate>(this).lock());
    auto center = ns::NotificationCenter::shared();
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillShowNotification, nullptr,
                        [this](const ns::Notification& n) { keyboardWillAppear(n); });
    center->addObserver(ns::weakSelf(this), ui::KeyboardWillHideNotification, nullptr,
                        [this](const ns::Notification& n) { keyboardWillDisappear(n); });
    center->addObserver(ns::weakSelf(this), ui::ApplicationWillResignActiveNotification, nullptr,
                        [this](const ns::Notification&) { editingTextView_->resignFirstResponder(); });
}

// Any sender other than the suggestion tab selects the problem report. Only the hint and the tab
// colours change, so text already typed is kept and goes out by the newly chosen route.
void FeedbackView::controlButtonAction(ui::Control* sender) {
    const bool advice = sender == addviceButton_.get();
    if (advice == isSelectAdvice_) {
        return;
    }
    isSelectAdvice_ = advice;
    editingTextView_->setPlaceholder(advice ? kSuggestionHint : kProblemHint);
    editingTextView_->setNeedsDisplay();
    addviceButton_->resetButtonForSelected(advice);
    questionButton_->resetButtonForSelected(!advice);
}

namespace {

// The characters of a UTF-8 text with their byte length and their UTF-16 units (two outside the first plane).
template <class Visit> void forEachCharacter(const std::string& text, Visit visit) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the character's length. The length handed to the visitor is clipped
        // to what remains, so a text ending in the middle of a character is not read past its end.
        // A visitor that returns false ends the walk.
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (!visit(at, std::min(bytes, text.size() - at), bytes == 4 ? 2 : 1)) {
            return;
        }
        at += bytes;
    }
}

// A unit counts 1 when its UTF-8 form is one byte, else 2 (each half of a surrogate pair counts 2).
int unitCost(std::size_t bytes) {
    return bytes == 1 ? 1 : 2;
}

} // namespace

// For example, "a" counts 1, a Chinese character of three bytes counts 2, and an emoji of four
// bytes counts 4, being two UTF-16 units at 2 each.
int FeedbackView::unitsOf(const std::string& text) {
    int units = 0;
    forEachCharacter(text, [&](std::size_t, std::size_t bytes, int utf16Units) {
        units += unitCost(bytes) * utf16Units;
        return true;
    });
    return units;
}

bool FeedbackView::textViewShouldChangeTextInRangeReplacementText(ui::TextView& view, ns::Range,
                                                                  const std::string& text) {
    // Return closes the keyboard and is never inserted. Only a replacement that is exactly one
    // line break is caught; breaks inside a longer pasted text go through.
    if (text == "\n") {
        view.resignFirstResponder();
        return false;
    }
    // Deletions arrive as an empty replacement and must pass, or a full box could not be
    // shortened.
    if (text.empty() || isBlankString(view.text())) {
        return true;
    }
    // The text before the change is walked; the insertion is not counted, so the next key cuts a text that a
    // paste took past the cap back to it. A character outside the first plane is kept or cut whole.
    const std::string current = view.text();
    int sum = 0;
    std::optional<std::size_t> cut;
    forEachCharacter(current, [&](std::size_t at, std::size_t bytes, int utf16Units) {
        for (int unit = 0; unit < utf16Units; ++unit) {
            sum += unitCost(bytes);
            // Reaching the cap exactly on a character's last unit keeps that character. With 200
            // ASCII letters the cut falls at byte 200, so the text stays as it is and the new key
            // is refused.
            if (sum == kUnitCap && unit == utf16Units - 1) {
                cut = at + bytes;
                return false;
            }
            // Here the character would cross the cap, or reach it with half of a pair still to
            // come, so it is dropped whole. After 199 letters a Chinese character brings the sum
            // to 201 and the cut goes to byte 199; after 198 units an emoji hits 200 on its first
            // half and goes too.
            if (sum >= kUnitCap) {
                cut = at;
                return false;
            }
        }
        return true;
    });
    if (!cut) {
        return true;
    }
    // The trimmed text is set directly and the pending change refused, so the key that triggered
    // the cut is not inserted.
    view.setText(current.substr(0, *cut));
    return false;
}

// Looks at both boxes whichever one changed, because sending needs a text and a contact that are
// not blank.
void FeedbackView::textViewDidChange(ui::TextView&) {
    const bool ready = !isBlankString(editingTextView_->text()) && !isBlankString(contactView_->text());
    submitButton_->setEnabled(ready);
    submitButton_->layer()->setBorderColor(ready ? palette::brandBlue() : palette::greyText());
}

// The checks run in order and the first failure ends the call with nothing sent: no network, an
// invalid number, then an empty text. The boxes keep their contents in each case.
void FeedbackView::submitFeedback() {
    if (!NetworkReachability::connectedToNetwork()) {
        NetworkReachability::theNetOutOfSeverce();
        return;
    }
    const std::string contact = safeString(ns::Value(contactView_->text()));
    if (!isValidPhoneNumber(contact)) {
        failureAlert("请输入正确的手机号码！");
        return;
    }
    std::string successText = AlertTexts::message(111);
    if (successText.empty()) {
        successText = "已发送，谢谢";
    }
    if (editingTextView_->text().empty()) {
        return;
    }
    if (isSelectAdvice_) {
        sendSuggestion(contact, successText);
    } else if (problemReporter()) {
        problemReporter()(contact, safeString(ns::Value(editingTextView_->text())),
                          ns::guard(this,
                                    [this, successText](const ns::Value& answer) {
                                        handleOutcome(safeString(answer.value("header").value("status")) == "1",
                                                      successText);
                                    }),
                          ns::guard(this, [this] { handleOutcome(false, std::string()); }));
    }
    editingTextView_->resignFirstResponder();
    contactView_->resignFirstResponder();
}

void FeedbackView::sendSuggestion(const std::string& contact, const std::string& successText) {
    const auto device = ui::Device::currentDevice();
    const std::string devid = DeviceManager::getDeviceUUID();
    const std::string feedback = editingTextView_->text();
    // The signature is the MD5 of this exact string, so the names, their order and the empty sex
    // and agegroup entries all affect it. A signed value changed here must change in the form
    // below too; mobile and email are sent but are not part of the signed text.
    const std::string signedText = "devid=" + devid + "&name=" + device->name() + "&sysname=" + device->systemName() +
                                   "&sysver=" + device->systemVersion() + "&model=" + device->model() +
                                   "&lmodel=" + device->localizedModel() + "&feedback=" + feedback +
                                   "&sex=&agegroup=&" + ServiceConfiguration::shared()->salt("feedback");
    const ns::Value form = ns::Value::dictionaryOf({
        {"devid", ns::Value(devid)},
        {"name", ns::Value(device->name())},
        {"sysname", ns::Value(device->systemName())},
        {"sysver", ns::Value(device->systemVersion())},
        {"model", ns::Value(device->model())},
        {"lmodel", ns::Value(device->localizedModel())},
        {"feedback", ns::Value(feedback)},
        {"sex", ns::Value("")},
        {"agegroup", ns::Value("")},
        {"mobile", ns::Value(contact)},
        {"email", ns::Value("")},
        {"sign", ns::Value(md5(signedText))},
    });
    NQDataModelEngine::refreshTaskWithUrlModule(
        URLModule::kFeedback, {}, "POST", form,
        ns::guard(this,
                  [this, successText](const ns::Value& answer) {
                      handleOutcome(safeString(answer.value("body").value("result")) == "1", successText);
                  }),
        ns::guard(this, [this](const std::optional<net::Error>&) { handleOutcome(false, std::string()); }));
}

// A failure returns before the boxes are touched, so the user can send again without retyping.
// After a success the button is disabled here directly, matching the boxes just emptied.
void FeedbackView::handleOutcome(bool succeeded, const std::string& successText) {
    if (!succeeded) {
        failureAlert("发送失败，请重试！");
        return;
    }
    editingTextView_->setText("");
    contactView_->setText("");
    submitButton_->setEnabled(false);
    submitButton_->layer()->setBorderColor(palette::greyText());
    showTip(successText);
}

void FeedbackView::showTip(const std::string& text) {
    const auto toast = NQAutocloseToastView::sharedView();
    toast->setFLeftSpace(180);
    toast->showWithText(true, text);
}

// With the keyboard up, the text box takes the height that puts the contact row's bottom 10 points
// above the line at keyboardSize - 51 from the view's bottom. For a view 700 high, a size of 352
// and the box at 86, the height is 700 - 301 - 10 - 44 - 30 - 86 = 229, and the contact row ends
// at 389. With the keyboard down the size is ignored and the fixed height returns.
void FeedbackView::resetLayout(int keyboardSize) {
    ui::Rect box = editingTextView_->frame();
    box.size.height =
        isKeyboardShow_ ? bounds().size.height - (keyboardSize - 51) - 10 - 44 - 30 - box.minY() : kTextBoxHeight;
    editingTextView_->setFrame(box);
    // The contact box and its hint follow the text box, each placed from the frame just set before
    // it, so the order of these calls matters. The send button keeps its place.
    contactView_->setFrame(ui::Rect(box.minX(), box.maxY() + 30, 440, 44));
    infoView_->setFrame(ui::Rect(contactView_->frame().maxX() + 5, contactView_->frame().minY(), 100, 44));
}

void FeedbackView::keyboardWillAppear(const ns::Notification& notification) {
    // Further show notifications are ignored until a hide arrives, so the layout keeps the size
    // reported by the first one.
    if (isKeyboardShow_) {
        return;
    }
    isKeyboardShow_ = true;
    const ui::Rect end = ui::Keyboard::rectFromValue(notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey));
    const int size = static_cast<int>(end.size.width);
    ui::View::animate(0.2, ns::guard(this, [this, size] { resetLayout(size); }));
}

void FeedbackView::keyboardWillDisappear(const ns::Notification& notification) {
    // Cleared before the animation, since resetLayout reads it to choose the resting height.
    isKeyboardShow_ = false;
    const ui::Rect end = ui::Keyboard::rectFromValue(notification.userInfo.value(ui::KeyboardFrameEndUserInfoKey));
    const int size = static_cast<int>(end.size.width);
    ui::View::animate(0.3, ns::guard(this, [this, size] { resetLayout(size); }));
}
