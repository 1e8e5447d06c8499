#pragma once
// The search answers: the mixed result of a keyword and channel, the paged album and video lists of one
// category, the other sources of an album, the episodes of an album on another site and the recommendations
// shown when nothing is found. Each is the body of its answer mapped by the JSON rules of NQJSONModel: keys are
// the field names (the picture record's are its sizes), every scalar is text, and everything is optional but
// `images`, whose absence fails its record and every list and answer that holds it, as does any value of the
// wrong type.
//
// The result page keeps its state of an album (folding, the chosen episode and source) in the album record.
//
// Threads: pure data; any thread, one record at a time.
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"

#include <memory>
#include <string>

// The pictures of one item by size (width x height), under JSON keys such as "150*200"; all optional.
class NQSearchImagesData : public NQJSONModel {
public:
    const OptionalText& img_150_200() const { return img_150_200_; }
    void setImg_150_200(OptionalText v) { img_150_200_ = std::move(v); }
    const OptionalText& img_300_400() const { return img_300_400_; }
    void setImg_300_400(OptionalText v) { img_300_400_ = std::move(v); }
    const OptionalText& img_400_300() const { return img_400_300_; }
    void setImg_400_300(OptionalText v) { img_400_300_ = std::move(v); }
    const OptionalText& img_200_150() const { return img_200_150_; }
    void setImg_200_150(OptionalText v) { img_200_150_ = std::move(v); }
    const OptionalText& img_120_160() const { return img_120_160_; }
    void setImg_120_160(OptionalText v) { img_120_160_ = std::move(v); }
    // The picture for a landscape slot: the first non-empty of 400*300, 200*150, 300*400, 150*200, 120*160;
    // "" when there is none.
    std::string getWidthImg() const;
    // The picture for a poster slot, in the same order.
    std::string getHeightImg() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText img_150_200_;
    OptionalText img_300_400_;
    OptionalText img_400_300_;
    OptionalText img_200_150_;
    OptionalText img_120_160_;
};

// A special album with an official site of its own.
class NQSpecialAlbumData : public NQJSONModel {
public:
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& subTitle() const { return subTitle_; }
    void setSubTitle(OptionalText v) { subTitle_ = std::move(v); }
    const std::shared_ptr<NQSearchImagesData>& images() const { return images_; }
    void setImages(std::shared_ptr<NQSearchImagesData> v) { images_ = std::move(v); }
    const OptionalText& phoneUrl() const { return phoneUrl_; }
    void setPhoneUrl(OptionalText v) { phoneUrl_ = std::move(v); }
    // The official site's page for the tablet.
    const OptionalText& padUrl() const { return padUrl_; }
    void setPadUrl(OptionalText v) { padUrl_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText name_;
    OptionalText subTitle_;
    std::shared_ptr<NQSearchImagesData> images_;
    OptionalText phoneUrl_;
    OptionalText padUrl_;
};

// One episode of an album on another site.
class NQVideoPlayUrlsElemData : public NQJSONModel {
public:
    // Episode number.
    const OptionalText& order() const { return order_; }
    void setOrder(OptionalText v) { order_ = std::move(v); }
    // The web page that plays the episode.
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText order_;
    OptionalText url_;
};

// One episode of an album on the service's own site.
class NQSearchVidEpisodeData : public NQJSONModel {
public:
    // Episode number.
    const OptionalText& aorder() const { return aorder_; }
    void setAorder(OptionalText v) { aorder_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aorder_;
    OptionalText vid_;
};

// One programme of a variety-style album: on the service's own site (`vid`) or another (`url`).
class NQSearchVideoListElemData : public NQJSONModel {
public:
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }
    const OptionalText& aorder() const { return aorder_; }
    void setAorder(OptionalText v) { aorder_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText name_;
    OptionalText vid_;
    OptionalText url_;
    OptionalText aorder_;
};

// One work of a star.
class NQSearchStarWorksData : public NQJSONModel {
public:
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    // Channel code.
    const OptionalText& category() const { return category_; }
    void setCategory(OptionalText v) { category_ = std::move(v); }
    const OptionalText& categoryName() const { return categoryName_; }
    void setCategoryName(OptionalText v) { categoryName_ = std::move(v); }
    const std::shared_ptr<NQSearchImagesData>& images() const { return images_; }
    void setImages(std::shared_ptr<NQSearchImagesData> v) { images_ = std::move(v); }
    // "1": the service's own site.
    const OptionalText& src() const { return src_; }
    void setSrc(OptionalText v) { src_ = std::move(v); }
    // The site id of another source.
    const OptionalText& subSrc() const { return subSrc_; }
    void setSubSrc(OptionalText v) { subSrc_ = std::move(v); }
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }
    const OptionalText& play() const { return play_; }
    void setPlay(OptionalText v) { play_ = std::move(v); }
    const OptionalText& jump() const { return jump_; }
    void setJump(OptionalText v) { jump_ = std::move(v); }
    const OptionalText& pay() const { return pay_; }
    void setPay(OptionalText v) { pay_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aid_;
    OptionalText name_;
    OptionalText category_;
    OptionalText categoryName_;
    std::shared_ptr<NQSearchImagesData> images_;
    OptionalText src_;
    OptionalText subSrc_;
    OptionalText url_;
    OptionalText play_;
    OptionalText jump_;
    OptionalText pay_;
};

// A star found for the keyword, with works.
class NQSearchStarInfoData : public NQJSONModel {
public:
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& birthday() const { return birthday_; }
    void setBirthday(OptionalText v) { birthday_ = std::move(v); }
    const OptionalText& professional() const { return professional_; }
    void setProfessional(OptionalText v) { professional_ = std::move(v); }
    const OptionalText& otherName() const { return otherName_; }
    void setOtherName(OptionalText v) { otherName_ = std::move(v); }
    const OptionalText& trueName() const { return trueName_; }
    void setTrueName(OptionalText v) { trueName_ = std::move(v); }
    const OptionalText& areaName() const { return areaName_; }
    void setAreaName(OptionalText v) { areaName_ = std::move(v); }
    const std::shared_ptr<NQSearchImagesData>& images() const { return images_; }
    void setImages(std::shared_ptr<NQSearchImagesData> v) { images_ = std::move(v); }
    const modelfields::OptionalModels<NQSearchStarWorksData>& works() const { return works_; }
    void setWorks(modelfields::OptionalModels<NQSearchStarWorksData> v) { works_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText name_;
    OptionalText birthday_;
    OptionalText professional_;
    OptionalText otherName_;
    OptionalText trueName_;
    OptionalText areaName_;
    std::shared_ptr<NQSearchImagesData> images_;
    modelfields::OptionalModels<NQSearchStarWorksData> works_;
};

// A single video found.
class NQSearchVideoData : public NQJSONModel {
public:
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    const OptionalText& vid() const { return vid_; }
    void setVid(OptionalText v) { vid_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& category() const { return category_; }
    void setCategory(OptionalText v) { category_ = std::move(v); }
    const OptionalText& categoryName() const { return categoryName_; }
    void setCategoryName(OptionalText v) { categoryName_ = std::move(v); }
    const std::shared_ptr<NQSearchImagesData>& images() const { return images_; }
    void setImages(std::shared_ptr<NQSearchImagesData> v) { images_ = std::move(v); }
    const OptionalText& play() const { return play_; }
    void setPlay(OptionalText v) { play_ = std::move(v); }
    const OptionalText& jump() const { return jump_; }
    void setJump(OptionalText v) { jump_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aid_;
    OptionalText vid_;
    OptionalText name_;
    OptionalText category_;
    OptionalText categoryName_;
    std::shared_ptr<NQSearchImagesData> images_;
    OptionalText play_;
    OptionalText jump_;
};

// One other source of an album.
class NQSearchVideoSourceData : public NQJSONModel {
public:
    // "1": the service's own site.
    const OptionalText& src() const { return src_; }
    void setSrc(OptionalText v) { src_ = std::move(v); }
    const OptionalText& vrsAid() const { return vrsAid_; }
    void setVrsAid(OptionalText v) { vrsAid_ = std::move(v); }
    // The album's id on that source.
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    // The source's site id.
    const OptionalText& site() const { return site_; }
    void setSite(OptionalText v) { site_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText src_;
    OptionalText vrsAid_;
    OptionalText aid_;
    OptionalText site_;
};

// An album found, with the result page's client state of it (never read from the answer).
class NQSearchAlbumData : public NQJSONModel {
public:
    // After a change of source: that site's album id.
    const OptionalText& aid() const { return aid_; }
    void setAid(OptionalText v) { aid_ = std::move(v); }
    // "0001" a main video, "0002" a trailer.
    const OptionalText& videoType() const { return videoType_; }
    void setVideoType(OptionalText v) { videoType_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    // Channel code: 2 and 5 keep other-site episodes in videoPlayUrls, 11 its programmes in videoList.
    const OptionalText& category() const { return category_; }
    void setCategory(OptionalText v) { category_ = std::move(v); }
    const OptionalText& categoryName() const { return categoryName_; }
    void setCategoryName(OptionalText v) { categoryName_ = std::move(v); }
    const OptionalText& subCategoryName() const { return subCategoryName_; }
    void setSubCategoryName(OptionalText v) { subCategoryName_ = std::move(v); }
    // Milliseconds since 1970.
    const OptionalText& releaseDate() const { return releaseDate_; }
    void setReleaseDate(OptionalText v) { releaseDate_ = std::move(v); }
    const OptionalText& starring() const { return starring_; }
    void setStarring(OptionalText v) { starring_ = std::move(v); }
    const OptionalText& directory() const { return directory_; }
    void setDirectory(OptionalText v) { directory_ = std::move(v); }
    const OptionalText& actor() const { return actor_; }
    void setActor(OptionalText v) { actor_ = std::move(v); }
    const OptionalText& cast() const { return cast_; }
    void setCast(OptionalText v) { cast_ = std::move(v); }
    const OptionalText& compere() const { return compere_; }
    void setCompere(OptionalText v) { compere_ = std::move(v); }
    const std::shared_ptr<NQSearchImagesData>& images() const { return images_; }
    void setImages(std::shared_ptr<NQSearchImagesData> v) { images_ = std::move(v); }
    // "1" the service's own site (episodes in vidEpisode), "2" another (videoPlayUrls).
    const OptionalText& src() const { return src_; }
    void setSrc(OptionalText v) { src_ = std::move(v); }
    // The site id of the current source.
    const OptionalText& subSrc() const { return subSrc_; }
    void setSubSrc(OptionalText v) { subSrc_ = std::move(v); }
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }
    const OptionalText& episodes() const { return episodes_; }
    void setEpisodes(OptionalText v) { episodes_ = std::move(v); }
    const OptionalText& nowEpisodes() const { return nowEpisodes_; }
    void setNowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& isEnd() const { return isEnd_; }
    void setIsEnd(OptionalText v) { isEnd_ = std::move(v); }
    const OptionalText& play() const { return play_; }
    void setPlay(OptionalText v) { play_ = std::move(v); }
    const OptionalText& jump() const { return jump_; }
    void setJump(OptionalText v) { jump_ = std::move(v); }
    const OptionalText& pay() const { return pay_; }
    void setPay(OptionalText v) { pay_ = std::move(v); }
    const modelfields::OptionalModels<NQVideoPlayUrlsElemData>& videoPlayUrls() const { return videoPlayUrls_; }
    void setVideoPlayUrls(modelfields::OptionalModels<NQVideoPlayUrlsElemData> v) { videoPlayUrls_ = std::move(v); }
    const modelfields::OptionalModels<NQSearchVidEpisodeData>& vidEpisode() const { return vidEpisode_; }
    void setVidEpisode(modelfields::OptionalModels<NQSearchVidEpisodeData> v) { vidEpisode_ = std::move(v); }
    const modelfields::OptionalModels<NQSearchVideoListElemData>& videoList() const { return videoList_; }
    void setVideoList(modelfields::OptionalModels<NQSearchVideoListElemData> v) { videoList_ = std::move(v); }
    // Client state: "1" or "0" through setUnfold and getIsUnfold.
    const OptionalText& isUnfold() const { return isUnfold_; }
    void setIsUnfold(OptionalText v) { isUnfold_ = std::move(v); }
    // Client state: the selected episode or programme, "-1" for none.
    const OptionalText& selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(OptionalText v) { selectedIndex_ = std::move(v); }
    // Client state: "1" while the list of other sources is open.
    const OptionalText& isSourceUnfold() const { return isSourceUnfold_; }
    void setIsSourceUnfold(OptionalText v) { isSourceUnfold_ = std::move(v); }
    // Client state: the album's other sources.
    const modelfields::OptionalModels<NQSearchVideoSourceData>& sourceList() const { return sourceList_; }
    void setSourceList(modelfields::OptionalModels<NQSearchVideoSourceData> v) { sourceList_ = std::move(v); }
    // Client state: the chosen source in sourceList.
    const OptionalText& sourceSelectedIndex() const { return sourceSelectedIndex_; }
    void setSourceSelectedIndex(OptionalText v) { sourceSelectedIndex_ = std::move(v); }
    void setUnfold(bool unfold) { isUnfold_ = unfold ? "1" : "0"; }
    bool getIsUnfold() const { return isUnfold_ == "1"; }
    bool isMainVideo() const { return videoType_ == "0001"; }
    // The release year ("yyyy") in the device's time zone; a missing date reads as 0 (1970).
    std::string getReleaseDate() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aid_;
    OptionalText videoType_;
    OptionalText name_;
    OptionalText category_;
    OptionalText categoryName_;
    OptionalText subCategoryName_;
    OptionalText releaseDate_;
    OptionalText starring_;
    OptionalText directory_;
    OptionalText actor_;
    OptionalText cast_;
    OptionalText compere_;
    std::shared_ptr<NQSearchImagesData> images_;
    OptionalText src_;
    OptionalText subSrc_;
    OptionalText url_;
    OptionalText episodes_;
    OptionalText nowEpisodes_;
    OptionalText isEnd_;
    OptionalText play_;
    OptionalText jump_;
    OptionalText pay_;
    modelfields::OptionalModels<NQVideoPlayUrlsElemData> videoPlayUrls_;
    modelfields::OptionalModels<NQSearchVidEpisodeData> vidEpisode_;
    modelfields::OptionalModels<NQSearchVideoListElemData> videoList_;
    OptionalText isUnfold_;
    OptionalText selectedIndex_ = std::string("-1");
    OptionalText isSourceUnfold_ = std::string("0");
    modelfields::OptionalModels<NQSearchVideoSourceData> sourceList_;
    OptionalText sourceSelectedIndex_ = std::string("0");
};

// The mixed result of one keyword and channel.
class NQSearchDataModel : public NQJSONModel {
public:
    const modelfields::OptionalModels<NQSearchStarInfoData>& star_list() const { return star_list_; }
    void setStar_list(modelfields::OptionalModels<NQSearchStarInfoData> v) { star_list_ = std::move(v); }
    const OptionalText& star_count() const { return star_count_; }
    void setStar_count(OptionalText v) { star_count_ = std::move(v); }
    const modelfields::OptionalModels<NQSearchAlbumData>& album_list() const { return album_list_; }
    void setAlbum_list(modelfields::OptionalModels<NQSearchAlbumData> v) { album_list_ = std::move(v); }
    const OptionalText& album_count() const { return album_count_; }
    void setAlbum_count(OptionalText v) { album_count_ = std::move(v); }
    // The current page of single videos.
    const modelfields::OptionalModels<NQSearchVideoData>& video_list() const { return video_list_; }
    void setVideo_list(modelfields::OptionalModels<NQSearchVideoData> v) { video_list_ = std::move(v); }
    // Total number of single videos, for paging.
    const OptionalText& video_count() const { return video_count_; }
    void setVideo_count(OptionalText v) { video_count_ = std::move(v); }
    const modelfields::OptionalModels<NQSpecialAlbumData>& special() const { return special_; }
    void setSpecial(modelfields::OptionalModels<NQSpecialAlbumData> v) { special_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<NQSearchStarInfoData> star_list_;
    OptionalText star_count_;
    modelfields::OptionalModels<NQSearchAlbumData> album_list_;
    OptionalText album_count_;
    modelfields::OptionalModels<NQSearchVideoData> video_list_;
    OptionalText video_count_;
    modelfields::OptionalModels<NQSpecialAlbumData> special_;
};

// One episode or programme on another site.
class NQSearchOuterNetVideoData : public NQJSONModel {
public:
    const OptionalText& aorder() const { return aorder_; }
    void setAorder(OptionalText v) { aorder_ = std::move(v); }
    const OptionalText& name() const { return name_; }
    void setName(OptionalText v) { name_ = std::move(v); }
    const OptionalText& url() const { return url_; }
    void setUrl(OptionalText v) { url_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText aorder_;
    OptionalText name_;
    OptionalText url_;
};

// A recommended album or video.
class NQSearchRecommendData : public NQJSONModel {
public:
    // Album id, or video id when type is "3".
    const OptionalText& id() const { return id_; }
    void setId(OptionalText v) { id_ = std::move(v); }
    const OptionalText& nowEpisodes() const { return nowEpisodes_; }
    void setNowEpisodes(OptionalText v) { nowEpisodes_ = std::move(v); }
    const OptionalText& subname() const { return subname_; }
    void setSubname(OptionalText v) { subname_ = std::move(v); }
    const OptionalText& isEnd() const { return isEnd_; }
    void setIsEnd(OptionalText v) { isEnd_ = std::move(v); }
    const OptionalText& episode() const { return episode_; }
    void setEpisode(OptionalText v) { episode_ = std::move(v); }
    const OptionalText& title() const { return title_; }
    void setTitle(OptionalText v) { title_ = std::move(v); }
    // 3 a single video.
    const OptionalText& type() const { return type_; }
    void setType(OptionalText v) { type_ = std::move(v); }
    const OptionalText& picST() const { return picST_; }
    void setPicST(OptionalText v) { picST_ = std::move(v); }
    // Poster picture.
    const OptionalText& picHT() const { return picHT_; }
    void setPicHT(OptionalText v) { picHT_ = std::move(v); }
    const OptionalText& jump() const { return jump_; }
    void setJump(OptionalText v) { jump_ = std::move(v); }
    // "1" paid.
    const OptionalText& pay() const { return pay_; }
    void setPay(OptionalText v) { pay_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText id_;
    OptionalText nowEpisodes_;
    OptionalText subname_;
    OptionalText isEnd_;
    OptionalText episode_;
    OptionalText title_;
    OptionalText type_;
    OptionalText picST_;
    OptionalText picHT_;
    OptionalText jump_;
    OptionalText pay_;
};

// An answer that is one list of records under ListKey and, for a paged list, the total under CountKey (none
// when CountKey is empty). The named answers below give their list and total the JSON keys' names.
template <class Item, const char* ListKey, const char* CountKey> class NQSearchListAnswer : public NQJSONModel {
public:
    using List = modelfields::OptionalModels<Item>;

    const List& list() const { return list_; }
    void setList(List v) { list_ = std::move(v); }
    const OptionalText& count() const { return count_; }
    void setCount(OptionalText v) { count_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override {
        if (!modelfields::readModels(reader, ListKey, list_)) {
            return false;
        }
        return *CountKey == '\0' || reader.text(CountKey, count_, true);
    }

private:
    List list_;
    OptionalText count_;
};

namespace search_keys {
inline constexpr char kAlbumList[] = "album_list";
inline constexpr char kAlbumCount[] = "album_count";
inline constexpr char kVideoList[] = "video_list";
inline constexpr char kVideoCount[] = "video_count";
inline constexpr char kSrcList[] = "src_list";
inline constexpr char kRecommendations[] = "r";
inline constexpr char kNone[] = "";
} // namespace search_keys

// A page of albums of one category.
class NQSearchAlbumDataModel
    : public NQSearchListAnswer<NQSearchAlbumData, search_keys::kAlbumList, search_keys::kAlbumCount> {
public:
    const List& album_list() const { return list(); }
    const OptionalText& album_count() const { return count(); }
};

// A page of videos of one category.
class NQSearchVideoDataModel
    : public NQSearchListAnswer<NQSearchVideoData, search_keys::kVideoList, search_keys::kVideoCount> {
public:
    const List& video_list() const { return list(); }
    const OptionalText& video_count() const { return count(); }
};

// The other sources of an album.
class NQSearchVideoSourceDataModel
    : public NQSearchListAnswer<NQSearchVideoSourceData, search_keys::kSrcList, search_keys::kNone> {
public:
    const List& src_list() const { return list(); }
};

// The episodes or programmes of an album on another site.
class NQSearchOuterNetVideoListDataModel
    : public NQSearchListAnswer<NQSearchOuterNetVideoData, search_keys::kVideoList, search_keys::kNone> {
public:
    const List& video_list() const { return list(); }
};

// The recommendations shown when a search finds nothing.
class NQSearchRecommendModel
    : public NQSearchListAnswer<NQSearchRecommendData, search_keys::kRecommendations, search_keys::kNone> {
public:
    const List& r() const { return list(); }
};

// One category of a star's works: its tab title, the code its pages are asked with, how many items it has and
// whether it lists albums ("1") or videos ("2").
class NQSearchStarWorksCategory : public NQJSONModel {
public:
    const OptionalText& category() const { return category_; }
    void setCategory(OptionalText v) { category_ = std::move(v); }
    const OptionalText& category_name() const { return category_name_; }
    void setCategory_name(OptionalText v) { category_name_ = std::move(v); }
    // nil, "" or 0: nothing in the category.
    const OptionalText& count() const { return count_; }
    void setCount(OptionalText v) { count_ = std::move(v); }
    const OptionalText& dataType() const { return dataType_; }
    void setDataType(OptionalText v) { dataType_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText category_;
    OptionalText category_name_;
    OptionalText count_;
    OptionalText dataType_;
};

// A star's works: the categories in tab order and the star's hot albums.
class NQSearchStarWorksDataModel : public NQJSONModel {
public:
    const modelfields::OptionalModels<NQSearchStarWorksCategory>& category_count_list() const {
        return category_count_list_;
    }
    void setCategory_count_list(modelfields::OptionalModels<NQSearchStarWorksCategory> v) {
        category_count_list_ = std::move(v);
    }
    const modelfields::OptionalModels<NQSearchAlbumData>& album_list() const { return album_list_; }
    void setAlbum_list(modelfields::OptionalModels<NQSearchAlbumData> v) { album_list_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<NQSearchStarWorksCategory> category_count_list_;
    modelfields::OptionalModels<NQSearchAlbumData> album_list_;
};
