#pragma once
// One album or video of a sub-channel page: ids, titles, channel, pictures, episode counts and what it may do.
// Every key is optional, so any JSON object builds one (an empty object an empty element). Flags and counts stay
// the service's raw texts (`__isEnd` from "isEnd"), read through the typed readings.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"
#include "service/PicCollectionModel.h"

#include <memory>
#include <string>

class NQChannelAlbumListModel : public NQJSONModel {
public:
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& subname() const { return subname_; }
    void setSubname(OptionalText v) { subname_ = std::move(v); }
    // Channel id of the item.
    const OptionalText& category() const { return category_; }
    void setCategory(OptionalText v) { category_ = std::move(v); }
    const OptionalText& categoryName() const { return categoryName_; }
    void setCategoryName(OptionalText v) { categoryName_ = std::move(v); }
    const std::shared_ptr<PicCollectionModel>& images() const { return images_; }
    void setImages(std::shared_ptr<PicCollectionModel> v) { images_ = std::move(v); }
    const OptionalText& __episodes() const { return episodes_; }
    void set__episodes(OptionalText v) { episodes_ = std::move(v); }
    // Episodes so far; for variety shows the date "yyyyMMdd" of the latest issue.
    const OptionalText& __nowEpisodes() const { return nowEpisodes_; }
    void set__nowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& __isEnd() const { return isEnd_; }
    void set__isEnd(OptionalText v) { isEnd_ = std::move(v); }
    const OptionalText& __play() const { return play_; }
    void set__play(OptionalText v) { play_ = std::move(v); }
    // Plays only on the service's web site.
    const OptionalText& __jump() const { return jump_; }
    void set__jump(OptionalText v) { jump_ = std::move(v); }
    const OptionalText& __pay() const { return pay_; }
    void set__pay(OptionalText v) { pay_ = std::move(v); }
    const OptionalText& actor() const { return actor_; }
    void setActor(OptionalText v) { actor_ = std::move(v); }

    // A blank "isEnd" counts as complete; otherwise the "1" rule.
    bool isEnd() const;
    int episode() const;
    int nowEpisodes() const;
    bool jump() const;
    bool play() const;
    bool pay() const;
    // pic400_300 when not blank, else pic200_150 (may be nil).
    OptionalText getIcon() const;
    // Episode progress for the page's channel id: TV series and animation (2, 5) by episodes, variety shows (11)
    // by the latest issue's date; "" for every other channel.
    std::string getUpdateInfoWithCid(int cid) const;
    std::string getUpdateInfo() const { return getUpdateInfoWithCid(-1); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aid_;
    OptionalText vid_;
    OptionalText name_;
    OptionalText subname_;
    OptionalText category_;
    OptionalText categoryName_;
    std::shared_ptr<PicCollectionModel> images_;
    OptionalText episodes_;
    OptionalText nowEpisodes_;
    OptionalText isEnd_;
    OptionalText play_;
    OptionalText jump_;
    OptionalText pay_;
    OptionalText actor_;
};
