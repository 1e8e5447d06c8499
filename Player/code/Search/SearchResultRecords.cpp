/*
 * Maps the mixed search answer and its star, album, video and recommendation records from JSON,
 * and derives a picture and a release year from the stored text. NQSearchDataModel sits at the
 * top: its lists build the records, which in turn read their nested pictures and lists. Each
 * readJSON is one && chain, so the first field that fails ends the reading, leaves the later
 * fields unread and makes the record fail. A new field therefore has to join its chain, or its
 * failure goes unnoticed.
 */
#include "Player/code/Search/SearchResultRecords.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Strings.h"

namespace {

// The first picture that is there and not empty, in the order given; "" for none.
std::string firstPicture(std::initializer_list<const OptionalText*> pictures) {
    for (const OptionalText* picture : pictures) {
        // Tests both presence and content, so a picture sent as empty text is passed over like a
        // missing one and the next size gets its turn.
        if (*picture && !(*picture)->empty()) {
            return **picture;
        }
    }
    return {};
}

} // namespace

std::string NQSearchImagesData::getWidthImg() const {
    // The order is the preference: the two landscape sizes, larger first, then the portrait sizes
    // from large to small. A record with just "300*400" and "200*150" gives the "200*150" picture.
    return firstPicture({&img_400_300_, &img_200_150_, &img_300_400_, &img_150_200_, &img_120_160_});
}

std::string NQSearchImagesData::getHeightImg() const {
    return getWidthImg();
}

std::string NQSearchAlbumData::getReleaseDate() const {
    // releaseDate counts milliseconds since 1970 as text, and the date wants seconds.
    // "1400000000000" becomes 1400000000 seconds, a day in May 2014, so the answer is "2014". The
    // cast comes before the division to keep the fraction of a second.
    const double seconds = static_cast<double>(ns::integerValue(releaseDate_.value_or(""))) / 1000;
    return ns::DateFormatter::format(ns::Date::fromSecondsSince1970(seconds), "yyyy");
}

bool NQSearchImagesData::readJSON(Reader& reader) {
    // The keys are spelled with "*", which a C++ name cannot hold, so the members use "_" instead.
    // Both give the width first; swapping a pair would change which picture getWidthImg prefers.
    return reader.text("150*200", img_150_200_, true) && reader.text("300*400", img_300_400_, true) &&
           reader.text("400*300", img_400_300_, true) && reader.text("200*150", img_200_150_, true) &&
           reader.text("120*160", img_120_160_, true);
}

bool NQSpecialAlbumData::readJSON(Reader& reader) {
    // images is a nested record with a readJSON of its own, whereas the two URLs are plain text
    // fields of the album itself.
    return reader.text("name", name_, true) && reader.text("subTitle", subTitle_, true) &&
           reader.model("images", images_, false) && reader.text("phoneUrl", phoneUrl_, true) &&
           reader.text("padUrl", padUrl_, true);
}

bool NQVideoPlayUrlsElemData::readJSON(Reader& reader) {
    return reader.text("order", order_, true) && reader.text("url", url_, true);
}

bool NQSearchVidEpisodeData::readJSON(Reader& reader) {
    return reader.text("aorder", aorder_, true) && reader.text("vid", vid_, true);
}

bool NQSearchVideoListElemData::readJSON(Reader& reader) {
    return reader.text("name", name_, true) && reader.text("vid", vid_, true) && reader.text("url", url_, true) &&
           reader.text("aorder", aorder_, true);
}

bool NQSearchStarWorksData::readJSON(Reader& reader) {
    // The category comes as two separate fields, category and categoryName; neither is derived
    // from the other here.
    return reader.text("aid", aid_, true) && reader.text("name", name_, true) &&
           reader.text("category", category_, true) && reader.text("categoryName", categoryName_, true) &&
           reader.model("images", images_, false) && reader.text("src", src_, true) &&
           reader.text("subSrc", subSrc_, true) && reader.text("url", url_, true) && reader.text("play", play_, true) &&
           reader.text("jump", jump_, true) && reader.text("pay", pay_, true);
}

bool NQSearchStarInfoData::readJSON(Reader& reader) {
    // works is a list of NQSearchStarWorksData read along with the star, so the star's card can
    // show its works without another request.
    return reader.text("name", name_, true) && reader.text("birthday", birthday_, true) &&
           reader.text("professional", professional_, true) && reader.text("otherName", otherName_, true) &&
           reader.text("trueName", trueName_, true) && reader.text("areaName", areaName_, true) &&
           reader.model("images", images_, false) && modelfields::readModels(reader, "works", works_);
}

bool NQSearchVideoData::readJSON(Reader& reader) {
    return reader.text("aid", aid_, true) && reader.text("vid", vid_, true) && reader.text("name", name_, true) &&
           reader.text("category", category_, true) && reader.text("categoryName", categoryName_, true) &&
           reader.model("images", images_, false) && reader.text("play", play_, true) &&
           reader.text("jump", jump_, true);
}

bool NQSearchVideoSourceData::readJSON(Reader& reader) {
    // vrsAid and aid are separate keys kept in separate fields; neither stands in for the other
    // when it is missing.
    return reader.text("src", src_, true) && reader.text("vrsAid", vrsAid_, true) && reader.text("aid", aid_, true) &&
           reader.text("site", site_, true);
}

bool NQSearchAlbumData::readJSON(Reader& reader) {
    // Numbers and flags such as releaseDate, episodes and isEnd stay as the text received.
    // Converting is left to the reader of the field, as getReleaseDate does for the year.
    return reader.text("aid", aid_, true) && reader.text("videoType", videoType_, true) &&
           reader.text("name", name_, true) && reader.text("category", category_, true) &&
           reader.text("categoryName", categoryName_, true) && reader.text("subCategoryName", subCategoryName_, true) &&
           reader.text("releaseDate", releaseDate_, true) && reader.text("starring", starring_, true) &&
           reader.text("directory", directory_, true) && reader.text("actor", actor_, true) &&
           reader.text("cast", cast_, true) && reader.text("compere", compere_, true) &&
           reader.model("images", images_, false) && reader.text("src", src_, true) &&
           reader.text("subSrc", subSrc_, true) && reader.text("url", url_, true) &&
           reader.text("episodes", episodes_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("isEnd", isEnd_, true) && reader.text("play", play_, true) && reader.text("jump", jump_, true) &&
           reader.text("pay", pay_, true) && modelfields::readModels(reader, "videoPlayUrls", videoPlayUrls_) &&
           modelfields::readModels(reader, "vidEpisode", vidEpisode_) &&
           modelfields::readModels(reader, "videoList", videoList_);
}

bool NQSearchDataModel::readJSON(Reader& reader) {
    // The counts are read as sent and not compared with the lists, so star_count may differ from
    // the number of entries in star_list.
    return modelfields::readModels(reader, "star_list", star_list_) && reader.text("star_count", star_count_, true) &&
           modelfields::readModels(reader, "album_list", album_list_) &&
           reader.text("album_count", album_count_, true) &&
           modelfields::readModels(reader, "video_list", video_list_) &&
           reader.text("video_count", video_count_, true) && modelfields::readModels(reader, "special", special_);
}

bool NQSearchOuterNetVideoData::readJSON(Reader& reader) {
    return reader.text("aorder", aorder_, true) && reader.text("name", name_, true) && reader.text("url", url_, true);
}

bool NQSearchRecommendData::readJSON(Reader& reader) {
    // Several keys differ from the album's for similar fields: "id", "title" and "episode" here,
    // "aid", "name" and "episodes" there. Copying a line between the two records would read the
    // wrong key.
    return reader.text("id", id_, true) && reader.text("nowEpisodes", nowEpisodes_, true) &&
           reader.text("subname", subname_, true) && reader.text("isEnd", isEnd_, true) &&
           reader.text("episode", episode_, true) && reader.text("title", title_, true) &&
           reader.text("type", type_, true) && reader.text("picST", picST_, true) &&
           reader.text("picHT", picHT_, true) && reader.text("jump", jump_, true) && reader.text("pay", pay_, true);
}

bool NQSearchStarWorksCategory::readJSON(Reader& reader) {
    // The key is "category_name" here, but "categoryName" in the work, video and album records.
    return reader.text("category", category_, true) && reader.text("category_name", category_name_, true) &&
           reader.text("count", count_, true) && reader.text("dataType", dataType_, true);
}

bool NQSearchStarWorksDataModel::readJSON(Reader& reader) {
    // Shares the key "album_list" with NQSearchDataModel; the type of the records built depends on
    // the member passed in, not on the key.
    return modelfields::readModels(reader, "category_count_list", category_count_list_) &&
           modelfields::readModels(reader, "album_list", album_list_);
}
