#include "service/OldMovieDetailModel.h"

#include "service/ModelFieldReaders.h"

bool OldMovieDetailModel::readJSON(Reader& reader) {
    return reader.text("title", title_, false) && reader.text("cid", cid_, false) &&
           reader.text("type", type_, false) && reader.text("style", style_, true) &&
           reader.text("count", count_, true) && reader.text("isend", isEnd_, true) &&
           reader.text("director", directory_, true) && reader.text("actor", starring_, true) &&
           reader.text("area", area_, true) && reader.text("subcate", subCategory_, true) &&
           reader.text("year", year_, true) && reader.text("ctime", ctime_, true) &&
           reader.text("time_length", duration_, true) && reader.text("rcompany", school_, true) &&
           reader.text("albumtype", albumtype_, true) && reader.text("id", id_, true) &&
           reader.text("subtitle", subtitle_, true) && reader.text("icon", icon_, true) &&
           reader.text("score", score_, true) && reader.text("at", at_, true) && reader.text("jump", jump_, true) &&
           modelfields::readModels(reader, "vl", vl_) && modelfields::readModels(reader, "l_list", lList_) &&
           modelfields::readModels(reader, "d_list", dList_) && modelfields::readModels(reader, "a_list", aList_);
}

ns::Value OldMovieDetailModel::getSpecArray() const {
    ns::Value lines = ns::Value::emptyArray();
    auto add = [&lines](const char* name, const OptionalText& value) {
        if (value && !value->empty() && *value != "(null)")
            lines.append(ns::Value::dictionaryOf({{"name", std::string(name)}, {"value", *value}}));
    };
    const std::string channel = cid_.value_or("");
    if (channel == "1" || channel == "2") {
        add("导演:", directory_);
        add("主演:", starring_);
    } else {
        add("地区:", area_);
        add("类型:", subCategory_);
        add("集数:", count_);
    }
    return lines;
}
