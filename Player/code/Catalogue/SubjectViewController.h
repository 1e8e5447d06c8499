#pragma once
// The topics page (type 1) and the chart page (type 2). Their lists are not built yet: the page is blank.
//
// Thread: main thread.
#include "platform/uikit/ViewController.h"

#include <string>

class SubjectViewController : public ui::ViewController {
public:
    SubjectViewController(int type, std::string subjectId);
    std::string className() const override { return "SubjectViewController"; }

    int type() const { return type_; }
    void setType(int type);
    const std::string& subjectId() const { return subjectId_; }

private:
    int type_;
    std::string subjectId_;
};
