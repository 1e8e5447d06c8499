#pragma once
// A focus picture or a poster of the channel index answer. Every key is optional except "at", the jump code in
// the channel API's own numbering (0 to 8): an item without it fails, and with it the whole answer.
//
// Threads: pure; any thread.
#include "service/NQJSONModel.h"

#include <string>

class FocusPicModel : public NQJSONModel {
public:
    const OptionalText& pid() const { return pid_; }
    void setPid(OptionalText v) { pid_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const OptionalText& nameCn() const { return nameCn_; }
    void setNameCn(OptionalText v) { nameCn_ = std::move(v); }
    const OptionalText& subTitle() const { return subTitle_; }
    void setSubTitle(OptionalText v) { subTitle_ = std::move(v); }
    const OptionalText& cid() const { return cid_; }
    void setCid(OptionalText v) { cid_ = std::move(v); }
    // "1" an album, "3" a video.
    const OptionalText& type() const { return type_; }
    void setType(OptionalText v) { type_ = std::move(v); }
    int at() const { return at_; }
    void setAt(int v) { at_ = v; }
    // The converter of "at" given as text: 0 to 8, else 0.
    void setAtWithNSString(const std::string& text);
    const OptionalText& __nowEpisodes() const { return nowEpisodes_; }
    void set__nowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& __episode() const { return episode_; }
    void set__episode(OptionalText v) { episode_ = std::move(v); }
    const OptionalText& __isEnd() const { return isEnd_; }
    void set__isEnd(OptionalText v) { isEnd_ = std::move(v); }
    const OptionalText& __play() const { return play_; }
    const OptionalText& __jump() const { return jump_; }
    void set__jump(OptionalText v) { jump_ = std::move(v); }
    const OptionalText& __pay() const { return pay_; }
    void set__pay(OptionalText v) { pay_ = std::move(v); }
    const OptionalText& tag() const { return tag_; }
    const OptionalText& pic() const { return pic_; }
    void setPic(OptionalText v) { pic_ = std::move(v); }
    const OptionalText& pic_200_150() const { return pic_200_150_; }
    void setPic_200_150(OptionalText v) { pic_200_150_ = std::move(v); }
    const OptionalText& padPic() const { return padPic_; }
    void setPadPic(OptionalText v) { padPic_ = std::move(v); }
    const OptionalText& streamCode() const { return streamCode_; }
    void setStreamCode(OptionalText v) { streamCode_ = std::move(v); }
    const OptionalText& streamUrl() const { return streamUrl_; }
    void setStreamUrl(OptionalText v) { streamUrl_ = std::move(v); }
    const OptionalText& tm() const { return tm_; }
    void setTm(OptionalText v) { tm_ = std::move(v); }
    const OptionalText& webUrl() const { return webUrl_; }
    void setWebUrl(OptionalText v) { webUrl_ = std::move(v); }

    // A blank isEnd counts as complete.
    bool isEnd() const;
    int episode() const;
    int nowEpisodes() const;
    bool jump() const;
    bool play() const;
    bool pay() const;
    // padPic, else pic, else pic_200_150.
    std::string getIcon() const;
    // The episode badge of albums of channels 2, 5 and 11 ("40集全", "更新至12集", "12-15期"); "" otherwise.
    std::string getUpdateInfo() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText pid_;
    OptionalText vid_;
    OptionalText nameCn_;
    OptionalText subTitle_;
    OptionalText cid_;
    OptionalText type_;
    int at_ = 0;
    OptionalText nowEpisodes_;
    OptionalText episode_;
    OptionalText isEnd_;
    OptionalText play_;
    OptionalText jump_;
    OptionalText pay_;
    OptionalText tag_;
    OptionalText pic_;
    OptionalText pic_200_150_;
    OptionalText padPic_;
    OptionalText streamCode_;
    OptionalText streamUrl_;
    OptionalText tm_;
    OptionalText webUrl_;
};
