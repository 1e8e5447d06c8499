/*
 * Two constructors fix the kind of section: one takes a body view with its size and margin, the
 * other marks the item section and takes a row margin.
 */
#include "ui/NQSectionInfo.h"

NQSectionInfo::NQSectionInfo(std::shared_ptr<ui::View> sectionHeader, std::shared_ptr<ui::View> sectionBody,
                             ui::Size headerSize, ui::Size bodySize, layout_margin bodyMargin)
    : sectionHeader_(std::move(sectionHeader)), sectionBody_(std::move(sectionBody)), headerSize_(headerSize),
      bodySize_(bodySize), bodyMargin_(bodyMargin) {}

// No body view is set here, so sectionBody() is null.
NQSectionInfo::NQSectionInfo(std::shared_ptr<ui::View> sectionHeader, ui::Size headerSize, layout_margin rowMargin)
    : isMainBody_(true), sectionHeader_(std::move(sectionHeader)), headerSize_(headerSize), rowMargin_(rowMargin) {}
