#pragma once
// The membership video list (the body of the member channel's answer): blocks, each with a name, the channel
// behind it (with its filters) and its poster entries. Mapped by the JSON rules of NQJSONModel with keys equal
// to the field names; every field is optional text or an optional list, and a value of the wrong type fails the
// record and whatever holds it.
//
// Threads: pure data; any thread, one record at a time.
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <string>
#include <vector>

class NQVipVideoListFilter : public NQJSONModel {
public:
    const OptionalText& id() const { return id_; }
    const OptionalText& key() const { return key_; }
    const OptionalText& value() const { return value_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_, key_, value_;
};

class NQVipVideoListLinkProperty : public NQJSONModel {
public:
    // The channel page behind the block.
    const OptionalText& cid() const { return cid_; }
    const modelfields::OptionalModels<NQVipVideoListFilter>& filter() const { return filter_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText cid_;
    modelfields::OptionalModels<NQVipVideoListFilter> filter_;
};

class NQVipVideoListContent : public NQJSONModel {
public:
    const OptionalText& at() const { return at_; }
    const OptionalText& cid() const { return cid_; }
    const OptionalText& nameCn() const { return nameCn_; }
    const OptionalText& padPic() const { return padPic_; }
    const OptionalText& pic() const { return pic_; }
    const OptionalText& pic_200_150() const { return pic_200_150_; }
    const OptionalText& pid() const { return pid_; }
    const OptionalText& subTitle() const { return subTitle_; }
    const OptionalText& tag() const { return tag_; }
    const OptionalText& type() const { return type_; }
    const OptionalText& vid() const { return vid_; }
    const OptionalText& isEnd() const { return isEnd_; }
    const OptionalText& episode() const { return episode_; }
    const OptionalText& nowEpisodes() const { return nowEpisodes_; }
    const OptionalText& pay() const { return pay_; }
    const OptionalText& streamCode() const { return streamCode_; }
    const OptionalText& streamUrl() const { return streamUrl_; }
    const OptionalText& tm() const { return tm_; }
    const OptionalText& webUrl() const { return webUrl_; }

    // The poster: padPic on a Retina screen, else (or when blank) pic, else pic_200_150.
    std::string getIcon() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText at_, cid_, nameCn_, padPic_, pic_, pic_200_150_, pid_, subTitle_, tag_, type_, vid_, isEnd_, episode_,
        nowEpisodes_, pay_, streamCode_, streamUrl_, tm_, webUrl_;
};

class NQVipVideoListBlock : public NQJSONModel {
public:
    const modelfields::OptionalModels<NQVipVideoListContent>& blockContent() const { return blockContent_; }
    const OptionalText& limit() const { return limit_; }
    const std::shared_ptr<NQVipVideoListLinkProperty>& linkProperty() const { return linkProperty_; }
    const OptionalText& name() const { return name_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<NQVipVideoListContent> blockContent_;
    OptionalText limit_;
    std::shared_ptr<NQVipVideoListLinkProperty> linkProperty_;
    OptionalText name_;
};

class NQVipVideoListModel : public NQJSONModel {
public:
    const modelfields::OptionalModels<NQVipVideoListBlock>& block() const { return block_; }
    // Blocks in all (0 without a list).
    int blockCount() const { return block_ ? static_cast<int>(block_->size()) : 0; }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<NQVipVideoListBlock> block_;
};
