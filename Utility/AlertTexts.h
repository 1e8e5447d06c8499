#pragma once

// The texts of the app's alerts by alert id. They belong to the alert-message manager of the app shell (the
// server's table with built-in defaults), which sits above this layer; the layers below ask here, and the app
// installs the manager's lookups at launch. Until then a message reads "" and a title none, as for an id that
// has no text (callers show no alert then).
//
// Thread: main thread (as the manager); install before the run loop starts.

#include <functional>
#include <optional>
#include <string>

class AlertTexts {
public:
    using MessageLookup = std::function<std::string(int alertId)>;
    using TitleLookup = std::function<std::optional<std::string>(int alertId)>;

    // Texts without an alert id that more than one page shows; each has its one home here.
    // A list that could not be loaded: the sentence, and its red last words, a button that loads again.
    static constexpr const char* kLoadFailedText = "获取数据失败，请";
    static constexpr const char* kReloadText = "重新加载";
    static constexpr const char* kLoginSucceededTip = "登录成功";
    static constexpr const char* kLoginFirstTip = "请先登录";
    // A search category without results: the line and the hint below it.
    static constexpr const char* kNoVideosInCategoryText = "该分类下没有找到相关视频";
    static constexpr const char* kSeeOtherVideosHint = "请查看其他精彩内容";

    AlertTexts() = delete;

    // Empty functions remove the lookups.
    static void install(MessageLookup message, TitleLookup title);

    static std::string message(int alertId);
    static std::optional<std::string> title(int alertId);
};
