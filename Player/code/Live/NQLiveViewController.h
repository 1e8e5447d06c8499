#pragma once
// The live TV page. Its channel list and programme bill are not built yet: the page is blank and keeps
// the channel code it was asked to open first.
//
// Thread: main thread.
#include "platform/uikit/ViewController.h"

#include <string>

class NQLiveViewController : public ui::ViewController {
public:
    NQLiveViewController() { setTitle("直播"); }
    std::string className() const override { return "NQLiveViewController"; }

    // The channel to open first and how the page was entered; the programme bill counts as not loaded.
    void setCurrentCodeEnterType(const std::string& code, int enterType);
    const std::string& currentCode() const { return currentCode_; }
    int enterType() const { return enterType_; }

private:
    std::string currentCode_;
    int enterType_ = 0;
};
