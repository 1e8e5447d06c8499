#pragma once
// The first-page pop-up of the home answer: a recommended video with its titles and picture. Every key is
// required; the home answer treats a pop-up that does not map as absent.
//
// Threads: pure; any thread.
#include "service/NQJSONModel.h"
#include "service/PicCollectionModel.h"

#include <memory>

class PopinfoModel : public NQJSONModel {
public:
    const OptionalText& pid() const { return pid_; }
    const OptionalText& vid() const { return vid_; }
    // The pop-up shows only when the title is present.
    const OptionalText& title() const { return title_; }
    const OptionalText& subTitle() const { return subTitle_; }
    const std::shared_ptr<PicCollectionModel>& picCollections() const { return picCollections_; }
    // The movie type handed to the player.
    const OptionalText& type() const { return type_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText pid_;
    OptionalText vid_;
    OptionalText title_;
    OptionalText subTitle_;
    std::shared_ptr<PicCollectionModel> picCollections_;
    OptionalText type_;
};
