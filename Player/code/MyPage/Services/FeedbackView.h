#pragma once
// FeedbackView: my page's feedback panel. The user picks a suggestion (a signed form posted to the service) or a
// problem report (the error log uploaded with the text), types at most 200 units (100 Chinese characters) and a
// mainland mobile number, and sends; the outcome is a toast or an alert, and the texts stay after a failure.
// The boxes make room for the keyboard while it is shown.
//
// Thread: main thread only.
#include "platform/foundation/Object.h"
#include "platform/uikit/TextView.h"
#include "ui/RightView.h"

#include <functional>
#include <memory>
#include <string>

class NQFeedBackControlButton;
class NQUIButton;
class PlaceHolderTextView;
namespace ns {
struct Notification;
class Value;
} // namespace ns
namespace ui {
class Control;
} // namespace ui

class FeedbackView : public RightView, public ui::TextViewDelegate, public ns::Object {
public:
    static constexpr int kUnitCap = 200;
    static constexpr double kTextBoxHeight = 231;
    static constexpr const char* kSuggestionHint = "您的建议是我们前进的最大动力。（200字内）";
    static constexpr const char* kProblemHint =
        "为快速定位问题，请将您发生问题的操作步骤和现象简单描述给我们（200字以内）";

    // Sends a problem report: the contact number, the text, and the two outcomes (the whole parsed answer, or a
    // failure). The statistics layer's error-log upload, installed at launch.
    using ProblemReporter =
        std::function<void(const std::string& phone, const std::string& text,
                           std::function<void(const ns::Value&)> completion, std::function<void()> error)>;
    static void setProblemReporter(ProblemReporter reporter);

    explicit FeedbackView(const ui::Rect& frame);
    ~FeedbackView() override;
    std::string className() const override { return "FeedbackView"; }

    const std::shared_ptr<NQFeedBackControlButton>& addviceButton() const { return addviceButton_; }
    const std::shared_ptr<NQFeedBackControlButton>& questionButton() const { return questionButton_; }
    const std::shared_ptr<PlaceHolderTextView>& editingTextView() const { return editingTextView_; }
    const std::shared_ptr<PlaceHolderTextView>& contactView() const { return contactView_; }
    const std::shared_ptr<ui::View>& infoView() const { return infoView_; }
    const std::shared_ptr<NQUIButton>& submitButton() const { return submitButton_; }
    bool isSelectAdvice() const { return isSelectAdvice_; }
    bool isKeyboardShow() const { return isKeyboardShow_; }

    void controlButtonAction(ui::Control* sender);
    void submitFeedback();
    void showTip(const std::string& text);
    void resetLayout(int keyboardSize);

    // The length cap and the return key; the send button's state.
    bool textViewShouldChangeTextInRangeReplacementText(ui::TextView& view, ns::Range range,
                                                        const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;

    // The units a text counts toward the cap: 1 for a UTF-16 unit whose UTF-8 form is one byte, else 2.
    static int unitsOf(const std::string& text);

protected:
    void didMake() override;

private:
    void keyboardWillAppear(const ns::Notification& notification);
    void keyboardWillDisappear(const ns::Notification& notification);
    void sendSuggestion(const std::string& contact, const std::string& successText);
    void handleOutcome(bool succeeded, const std::string& successText);

    std::shared_ptr<NQFeedBackControlButton> addviceButton_;
    std::shared_ptr<NQFeedBackControlButton> questionButton_;
    std::shared_ptr<PlaceHolderTextView> editingTextView_;
    std::shared_ptr<PlaceHolderTextView> contactView_;
    std::shared_ptr<ui::View> infoView_;
    std::shared_ptr<NQUIButton> submitButton_;
    bool isSelectAdvice_ = true;
    bool isKeyboardShow_ = false;
    bool isShowFeedBackKeyBoard_ = false;
};
