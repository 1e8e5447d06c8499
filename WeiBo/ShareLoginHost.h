#pragma once
// The screen that hosts the share panels (the composer, the platforms' login views): the detail pop-up's
// share-login area. That pop-up sits above the sharing layer, so the app installs its operations at launch;
// until then a panel is shown nowhere and closing it only removes it.
//
// Thread: main thread; install before the run loop starts.
#include <functional>
#include <memory>

namespace ui {
class View;
}

class ShareLoginHost {
public:
    struct Operations {
        // Empties the share-login area, adds the view and sizes it to the area (nothing when none is shown).
        std::function<void(const std::shared_ptr<ui::View>&)> addContentToShareLoginView;
        // Flips the host back to its information view.
        std::function<void()> transitionToBase;
    };

    ShareLoginHost() = delete;
    // Answers the operations installed before.
    static Operations install(Operations operations);
    static void addContentToShareLoginView(const std::shared_ptr<ui::View>& view);
    static void transitionToBase();
};
