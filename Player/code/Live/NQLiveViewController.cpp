#include "Player/code/Live/NQLiveViewController.h"

void NQLiveViewController::setCurrentCodeEnterType(const std::string& code, int enterType) {
    currentCode_ = code;
    enterType_ = enterType;
}
