#pragma once
// The set-up the search pages' tests share: that of the catalogue pages (the demo service with tiny posters, the
// alert texts, a network that is up until a test takes it down, jump targets that record what is opened) with
// the demo's search answers, the app's database in a sandbox and a window with a navigator.
#include "Utility/SqlDBHelper.h"
#include "demo/src/SearchRoutes.h"
#include "platform/uikit/NavigationController.h"
#include "service/NQDataModelEngineTesting.h"
#include "tests/Player/code/Catalogue/CataloguePageTest.h"
#include "tests/ui/PopUpHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace searchtest {

class SearchPageTest : public cataloguetest::CataloguePageTest {
protected:
    void SetUp() override {
        CataloguePageTest::SetUp();
        demo::SearchRoutes::install(service);
        NQDataModelEngineTesting::setModuleAnswerObserver([this](int urlModule) { ++answersOf[urlModule]; });
    }
    void TearDown() override {
        nav.reset();
        h.window->setRootViewController(nullptr);
        ns::RunLoop::main().runUntilIdle();
        SqlDBHelper::close();
        NQDataModelEngineTesting::setModuleAnswerObserver({});
        CataloguePageTest::TearDown();
    }
    // Shows `page` as the root of a navigator in the window.
    void show(const std::shared_ptr<ui::ViewController>& page) {
        nav = std::make_shared<ui::NavigationController>(page);
        h.window->setRootViewController(nav);
        ns::RunLoop::main().runUntilIdle();
    }
    // Waits (real time, capped) until the engine has handled `count` more fresh answers.
    // Waits until the engine has handled an answer of `urlModule` beyond the `before` it had.
    void waitForModuleAnswer(int urlModule, int before) {
        ASSERT_TRUE(waitFor([&] { return answersOf[urlModule] > before; }));
        ns::RunLoop::main().runUntilIdle();
    }
    void waitForAnswers(int count = 1) {
        const int before = answered;
        ASSERT_TRUE(waitFor([&] { return answered >= before + count; }));
        ns::RunLoop::main().runUntilIdle();
    }
    // The requests of one search controller ("suggest", "searchmix", "hotwords", ...), oldest first.
    std::vector<demo::LoggedRequest> logged(const std::string& ctl) const {
        std::vector<demo::LoggedRequest> out;
        for (auto& entry : service.requestLog()) {
            const auto it = entry.params.find("ctl");
            if ((it != entry.params.end() && it->second == ctl) ||
                entry.path.find("/ctl/" + ctl + "/") != std::string::npos) {
                out.push_back(std::move(entry));
            }
        }
        return out;
    }
    static std::string param(const demo::LoggedRequest& request, const std::string& name) {
        const auto it = request.params.find(name);
        return it == request.params.end() ? std::string() : it->second;
    }
    // What was played, in order.
    std::vector<cataloguetest::Opened> played() const {
        std::vector<cataloguetest::Opened> out;
        for (const auto& o : opened) {
            if (o.what == "play") {
                out.push_back(o);
            }
        }
        return out;
    }

    PopUpHarness h;
    std::shared_ptr<ui::NavigationController> nav;
    std::map<int, int> answersOf; // answers handled, by URL module
};

} // namespace searchtest
