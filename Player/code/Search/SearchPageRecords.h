#pragma once
// The answers the search page and the result page's channel bar read: the hot words, the suggestions for a typed
// text and the search init data. Each is the body of its answer mapped by the JSON rules of NQJSONModel: keys are
// the field names, every scalar is text, fields are optional unless said otherwise, and a required field that is
// missing (or any value of the wrong type) fails its record and every list and answer that holds it.
//
// Threads: pure data; any thread, one record at a time.
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"

#include <memory>

// One hot word: shown on its button and searched when the button is tapped.
class HotWordsModel : public NQJSONModel {
public:
    const OptionalText& keyword() const { return keyword_; }
    void setKeyword(OptionalText v) { keyword_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText keyword_;
};

// The hot-words answer.
class SearchHotWordsModel : public NQJSONModel {
public:
    // In the order shown.
    const modelfields::OptionalModels<HotWordsModel>& hotwords() const { return hotwords_; }
    void setHotwords(modelfields::OptionalModels<HotWordsModel> v) { hotwords_ = std::move(v); }
    // The recommended search text put into the empty search field.
    const OptionalText& searchwords() const { return searchwords_; }
    void setSearchwords(OptionalText v) { searchwords_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<HotWordsModel> hotwords_;
    OptionalText searchwords_;
};

// The suggestions answer for a typed text.
class SearchSuggestModel : public NQJSONModel {
public:
    // In the order shown.
    const modelfields::OptionalTexts& suggest() const { return suggest_; }
    void setSuggest(modelfields::OptionalTexts v) { suggest_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalTexts suggest_;
};

// One channel of the result page's channel bar.
class NQSearchInitDataChannel : public NQJSONModel {
public:
    // Sent with a mixed search.
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    // The channel's title on the bar.
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText name_;
};

// One source site albums can be played from; album records name it by `id`.
class NQSearchInitDataSrc : public NQJSONModel {
public:
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    // URL of the site's icon.
    const OptionalText& icon() const { return icon_; }
    void setIcon(OptionalText v) { icon_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText name_;
    OptionalText icon_;
};

// The search init data: the channel bar (after its "全部" entry) and the source sites.
class NQSearchInitDataModel : public NQJSONModel {
public:
    const modelfields::OptionalModels<NQSearchInitDataChannel>& channel() const { return channel_; }
    void setChannel(modelfields::OptionalModels<NQSearchInitDataChannel> v) { channel_ = std::move(v); }
    const modelfields::OptionalModels<NQSearchInitDataSrc>& srclist() const { return srclist_; }
    void setSrclist(modelfields::OptionalModels<NQSearchInitDataSrc> v) { srclist_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<NQSearchInitDataChannel> channel_;
    modelfields::OptionalModels<NQSearchInitDataSrc> srclist_;
};
