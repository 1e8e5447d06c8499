/*
 * Plays a listening session from the texts in SpeechSettings. start shows the panel and schedules
 * finish, which reports the texts and then the end. The run number ties each timer to the start
 * that made it, and cancel raises it so that a pending timer does nothing. The settings are read
 * at start for the panel text and again in finish for the results.
 */
#include "platform/sdk/SpeechRecognizer.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Layer.h"

namespace sdk {

std::shared_ptr<SpeechSettings> SpeechSettings::shared() {
    return ns::sharedInstance<SpeechSettings>().get();
}

std::shared_ptr<SpeechSettings> SpeechSettings::exchangeShared(std::shared_ptr<SpeechSettings> replacement) {
    return ns::sharedInstance<SpeechSettings>().exchange(std::move(replacement));
}

SpeechRecognizer::SpeechRecognizer(ui::Point origin, std::string initParameters)
    : ui::View(ui::Rect{origin.x, origin.y, kPanelWidth, kPanelHeight}), initParameters_(std::move(initParameters)) {
    setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.75));
    layer()->setCornerRadius(10);
    setClipsToBounds(true);
    setHidden(true);
    label_ = std::make_shared<ui::Label>(ui::Rect{15, 0, kPanelWidth - 30, kPanelHeight});
    label_->setBackgroundColor(ui::Color::clearColor());
    label_->setTextColor(ui::Color::whiteColor());
    label_->setFont(ui::Font::systemFont(18));
    label_->setTextAlignment(ui::TextAlignment::Center);
    label_->setNumberOfLines(0);
    addSubview(label_);
}

void SpeechRecognizer::setEngine(std::string engine, std::string engineParameters,
                                 std::optional<std::string> /*grammarId*/) {
    engine_ = std::move(engine);
    engineParameters_ = std::move(engineParameters);
}

bool SpeechRecognizer::start() {
    if (listening_) {
        return false;
    }
    listening_ = true;
    // If run 1 is cancelled (run_ becomes 2) and started again (3), the first timer still carries
    // 1 and is ignored, although the control is listening again.
    const unsigned run = ++run_;
    label_->setText(SpeechSettings::shared()->heard ? kListeningText : kNotAvailableText);
    setHidden(false);
    ns::dispatchAfterMain(kListenSeconds, ns::guard(this, [this, run] { finish(run); }));
    return true;
}

void SpeechRecognizer::cancel() {
    listening_ = false;
    ++run_;
    setHidden(true);
}

void SpeechRecognizer::finish(unsigned run) {
    if (!listening_ || run != run_) {
        return;
    }
    // The results' listener may release the recogniser, so this reference keeps it alive for the
    // checks and calls that follow.
    const auto keep = weak_from_this().lock();
    const auto heard = SpeechSettings::shared()->heard;
    auto listener = delegate();
    if (heard && listener) {
        std::vector<ns::Value> results;
        for (const auto& text : *heard) {
            results.push_back(ns::Value::dictionaryOf({{"NAME", text}}));
        }
        listener->onSpeechResults(*this, results);
    }
    if (!listening_ || run != run_) {
        return; // cancelled by the results' listener
    }
    // Cleared before the end is reported, so the listener can call start again from onSpeechEnd.
    listening_ = false;
    if (listener) {
        listener->onSpeechEnd(*this, heard ? std::nullopt : std::optional<std::string>(kNotAvailableText));
    }
}

} // namespace sdk
