#pragma once
// What the home page needs of the app shell, installed by the app delegate at launch: whether the boot screen
// has finished, whether the root tab bar shows the home tab, and the boot-picture table (BootImageCommand) that
// the home page keeps in step with its answer.
//
// Thread: main thread.
#include <memory>

class NQTabBarController;

class NQHomeShellServices {
public:
    NQHomeShellServices() = delete;

    // The tab bar is held weakly: once it is gone the home tab reads as not shown.
    static void install(std::weak_ptr<NQTabBarController> tabBar);
    // The share play-page templates' fetch alone, installed before the tab bar is made: making it loads the home
    // page's view, which starts the fetch.
    static void installSharePlayUrlLoader();
};
