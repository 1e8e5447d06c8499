/*
 * Carries movie data as independent fields, each with a getter and a setter that do nothing but
 * read or store. No setter checks its value or touches another field, so keeping related fields
 * consistent is up to the code that fills the record. Texts are optional, which keeps nil apart
 * from an empty string; numbers and flags have no such state, so a 0 may mean either "set to 0" or
 * "not set". HistoryCommand takes and returns these records, with data_type choosing the record
 * type a row is stored under.
 */
#pragma once
// The plain record of a movie or an episode that the player, the downloads, the history table and the detail
// pages pass between them; not built from JSON. A new record has every text nil, every number 0 and both flags NO.
// Texts are held by value, so a record keeps the text as it was when assigned.
//
// Threads: any thread, one record at a time.
#include <cstdint>
#include <optional>
#include <string>

// Copying and moving are the implicit member-wise ones. A copy duplicates each text, so pass
// records by const reference where no separate copy is needed. There is no equality operator:
// comparing two records means comparing the fields that matter.
class MovieInfo {
public:
    std::int32_t ID() const { return ID_; }
    void setID(std::int32_t v) { ID_ = v; }
    // Text getters return a reference into the record. It follows later setter calls and dangles
    // once the record is gone, so copy the text when it must outlive either. Test for nil before
    // dereferencing, because dereferencing an empty optional is undefined behaviour.
    const std::optional<std::string>& movie_ID() const { return movie_ID_; }
    // Taking the text by value and moving it in costs one copy for a named string and none for a
    // temporary. Passing std::nullopt resets the field to nil, whereas "" stores a present but
    // empty text.
    void setMovie_ID(std::optional<std::string> v) { movie_ID_ = std::move(v); }
    const std::optional<std::string>& v_ID() const { return v_ID_; }
    void setV_ID(std::optional<std::string> v) { v_ID_ = std::move(v); }
    const std::optional<std::string>& mmsID() const { return mmsID_; }
    void setMmsID(std::optional<std::string> v) { mmsID_ = std::move(v); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> v) { title_ = std::move(v); }
    const std::optional<std::string>& mainTitle() const { return mainTitle_; }
    void setMainTitle(std::optional<std::string> v) { mainTitle_ = std::move(v); }
    const std::optional<std::string>& icon() const { return icon_; }
    void setIcon(std::optional<std::string> v) { icon_ = std::move(v); }
    const std::optional<std::string>& time_length() const { return time_length_; }
    void setTime_length(std::optional<std::string> v) { time_length_ = std::move(v); }
    const std::optional<std::string>& play_times() const { return play_times_; }
    void setPlay_times(std::optional<std::string> v) { play_times_ = std::move(v); }
    const std::optional<std::string>& intro() const { return intro_; }
    void setIntro(std::optional<std::string> v) { intro_ = std::move(v); }
    const std::optional<std::string>& sourceType() const { return sourceType_; }
    void setSourceType(std::optional<std::string> v) { sourceType_ = std::move(v); }
    const std::optional<std::string>& lp_url() const { return lp_url_; }
    void setLp_url(std::optional<std::string> v) { lp_url_ = std::move(v); }
    const std::optional<std::string>& hp_url() const { return hp_url_; }
    void setHp_url(std::optional<std::string> v) { hp_url_ = std::move(v); }
    const std::optional<std::string>& tags() const { return tags_; }
    void setTags(std::optional<std::string> v) { tags_ = std::move(v); }
    const std::optional<std::string>& release_year() const { return release_year_; }
    void setRelease_year(std::optional<std::string> v) { release_year_ = std::move(v); }
    const std::optional<std::string>& director() const { return director_; }
    void setDirector(std::optional<std::string> v) { director_ = std::move(v); }
    const std::optional<std::string>& actor() const { return actor_; }
    void setActor(std::optional<std::string> v) { actor_ = std::move(v); }
    // Kept as text, so comparing two scores directly is alphabetical: "10.0" sorts before "9.5".
    // Convert to numbers before ranking.
    const std::optional<std::string>& score() const { return score_; }
    void setScore(std::optional<std::string> v) { score_ = std::move(v); }
    const std::optional<std::string>& movie_cate() const { return movie_cate_; }
    void setMovie_cate(std::optional<std::string> v) { movie_cate_ = std::move(v); }
    const std::optional<std::string>& movie_area() const { return movie_area_; }
    void setMovie_area(std::optional<std::string> v) { movie_area_ = std::move(v); }
    // HistoryCommand::insertWithMovieInfo files the record under this value, so set it first, to
    // one of that class's "0001", "0002" or "0003" constants; a new record holds nil here.
    const std::optional<std::string>& data_type() const { return data_type_; }
    void setData_type(std::optional<std::string> v) { data_type_ = std::move(v); }
    const std::optional<std::string>& c_ID() const { return c_ID_; }
    void setC_ID(std::optional<std::string> v) { c_ID_ = std::move(v); }
    // Negative values are stored as given, but the HistoryCommand searches and counts that take a
    // vType read anything below 0 as "match every one", so check the sign before passing this on.
    std::int32_t vType() const { return vType_; }
    void setVType(std::int32_t v) { vType_ = v; }
    std::int32_t offset() const { return offset_; }
    void setOffset(std::int32_t v) { offset_ = v; }
    // An 8-bit number used as a flag, not a bool: test it against 0, not for equality with 1. A
    // wider value is reduced modulo 256 on the way in, so 256 would arrive as 0.
    std::uint8_t bUpdating() const { return bUpdating_; }
    void setBUpdating(std::uint8_t v) { bUpdating_ = v; }
    const std::optional<std::string>& download_url() const { return download_url_; }
    void setDownload_url(std::optional<std::string> v) { download_url_ = std::move(v); }
    // Stored separately from etime; neither setter checks that the two are in order.
    std::int32_t btime() const { return btime_; }
    void setBtime(std::int32_t v) { btime_ = v; }
    std::int32_t etime() const { return etime_; }
    void setEtime(std::int32_t v) { etime_ = v; }
    // Signed 8-bit, so the range is -128 to 127. Cast it to int before writing it to a stream,
    // which would otherwise normally print a character.
    std::int8_t needpay() const { return needpay_; }
    void setNeedpay(std::int8_t v) { needpay_ = v; }
    const std::optional<std::string>& viptag() const { return viptag_; }
    void setViptag(std::optional<std::string> v) { viptag_ = std::move(v); }
    const std::optional<std::string>& aid() const { return aid_; }
    void setAid(std::optional<std::string> v) { aid_ = std::move(v); }
    std::int32_t deviceFromType() const { return deviceFromType_; }
    void setDeviceFromType(std::int32_t v) { deviceFromType_ = v; }
    const std::optional<std::string>& lastRecordTime() const { return lastRecordTime_; }
    void setLastRecordTime(std::optional<std::string> v) { lastRecordTime_ = std::move(v); }

private:
    // The class has no constructor of its own, so the = 0 initialisers on the numbers are what
    // give a new record defined values; without them a plain local record would hold indeterminate
    // ones. The optionals start out nil by themselves.
    std::int32_t ID_ = 0;
    std::optional<std::string> movie_ID_;
    std::optional<std::string> v_ID_;
    std::optional<std::string> mmsID_;
    std::optional<std::string> title_;
    std::optional<std::string> mainTitle_;
    std::optional<std::string> icon_;
    std::optional<std::string> time_length_;
    std::optional<std::string> play_times_;
    std::optional<std::string> intro_;
    std::optional<std::string> sourceType_;
    std::optional<std::string> lp_url_;
    std::optional<std::string> hp_url_;
    std::optional<std::string> tags_;
    std::optional<std::string> release_year_;
    std::optional<std::string> director_;
    std::optional<std::string> actor_;
    std::optional<std::string> score_;
    std::optional<std::string> movie_cate_;
    std::optional<std::string> movie_area_;
    std::optional<std::string> data_type_;
    std::optional<std::string> c_ID_;
    std::int32_t vType_ = 0;
    std::int32_t offset_ = 0;
    std::uint8_t bUpdating_ = 0;
    std::optional<std::string> download_url_;
    std::int32_t btime_ = 0;
    std::int32_t etime_ = 0;
    std::int8_t needpay_ = 0;
    std::optional<std::string> viptag_;
    std::optional<std::string> aid_;
    std::int32_t deviceFromType_ = 0;
    std::optional<std::string> lastRecordTime_;
};
