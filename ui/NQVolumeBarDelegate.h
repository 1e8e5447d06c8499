#pragma once

// Touch reports of the volume slider. Called whenever a delegate is set, without asking first: every delegate
// implements all three. The slider's volume is already updated when a report arrives.

#include "platform/uikit/Geometry.h"

class NQVolumeBar;

class NQVolumeBarDelegate {
public:
    virtual ~NQVolumeBarDelegate() = default;
    virtual void beginChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) = 0;
    virtual void changeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) = 0;
    virtual void endChangeVolumeWithPoint(NQVolumeBar* bar, ui::Point point) = 0;
};
