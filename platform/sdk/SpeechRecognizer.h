#pragma once

// sdk::SpeechRecognizer: the voice-search control. It is a view with its own listening panel, made with the
// origin of that panel and the service's parameters ("appid=..."); the caller sets the engine and the sample rate,
// starts and cancels it, and hears back the recognised pieces (each a dictionary with its text under "NAME") and
// the end of listening, with an error text when it failed.
//
// No recogniser runs on this machine. SpeechSettings says what a configured one hears (a deployment or a test sets
// it): started, the control shows its panel, reports those texts after kListenSeconds and ends. Without one the
// panel says kNotAvailableText for kListenSeconds and listening ends with that error.
// Thread: main thread; the callbacks come on the main loop, never inside start().

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Label;
}

namespace sdk {

class SpeechRecognizer;

class SpeechRecognizerDelegate {
public:
    virtual ~SpeechRecognizerDelegate() = default;
    virtual void onSpeechResults(SpeechRecognizer& recognizer, const std::vector<ns::Value>& results) = 0;
    virtual void onSpeechEnd(SpeechRecognizer& recognizer, const std::optional<std::string>& error) = 0;
};

class SpeechSettings {
public:
    static std::shared_ptr<SpeechSettings> shared();
    static std::shared_ptr<SpeechSettings> exchangeShared(std::shared_ptr<SpeechSettings> replacement);

    // What a configured recogniser hears, piece by piece; none: no recogniser on this machine.
    std::optional<std::vector<std::string>> heard;
};

class SpeechRecognizer : public ui::View, public ns::Object {
public:
    static constexpr double kPanelWidth = 274;
    static constexpr double kPanelHeight = 150;
    static constexpr double kListenSeconds = 1.5;
    static constexpr const char* kListeningText = "请说话…";
    static constexpr const char* kNotAvailableText = "本机没有语音识别,无法使用语音输入";

    SpeechRecognizer(ui::Point origin, std::string initParameters);
    std::string className() const override { return "SpeechRecognizer"; }

    std::shared_ptr<SpeechRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SpeechRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& initParameters() const { return initParameters_; }
    void setEngine(std::string engine, std::string engineParameters, std::optional<std::string> grammarId);
    const std::string& engine() const { return engine_; }
    const std::string& engineParameters() const { return engineParameters_; }
    void setSampleRate(int rate) { sampleRate_ = rate; }
    int sampleRate() const { return sampleRate_; }

    // Shows the panel and listens; NO when it already listens.
    bool start();
    // Stops listening and hides the panel; nothing more is reported for the run it ends.
    void cancel();
    bool isListening() const { return listening_; }
    const std::shared_ptr<ui::Label>& panelLabel() const { return label_; }

private:
    void finish(unsigned run);

    std::weak_ptr<SpeechRecognizerDelegate> delegate_;
    std::string initParameters_;
    std::string engine_;
    std::string engineParameters_;
    int sampleRate_ = 16000;
    bool listening_ = false;
    unsigned run_ = 0;
    std::shared_ptr<ui::Label> label_;
};

} // namespace sdk
