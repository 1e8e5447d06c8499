#include "Player/code/Catalogue/SubjectViewController.h"

SubjectViewController::SubjectViewController(int type, std::string subjectId)
    : type_(type), subjectId_(std::move(subjectId)) {
    setType(type);
}

void SubjectViewController::setType(int type) {
    type_ = type;
    setTitle(type == 2 ? "排行榜" : "专题");
}
