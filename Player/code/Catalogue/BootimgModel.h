#pragma once
// One boot picture of the home answer, kept in the boot-picture table for the boot screen. The tablet shows the
// 1024 x 768 picture; the other sizes are read and ignored. Every key is required.
//
// Threads: pure; any thread.
#include "platform/foundation/Date.h"
#include "service/NQJSONModel.h"

#include <optional>
#include <string>

class BootimgModel : public NQJSONModel {
public:
    const OptionalText& pic800_1280() const { return pic800_1280_; }
    const OptionalText& pic1024_768() const { return pic1024_768_; }
    void setPic1024_768(OptionalText v) { pic1024_768_ = std::move(v); }
    const OptionalText& pic640_960() const { return pic640_960_; }
    const OptionalText& pic640_1136() const { return pic640_1136_; }
    // From "yyyy-MM-dd HH:mm:ss" in the device's time zone; none when the text does not parse.
    const std::optional<ns::Date>& pushpic_starttime() const { return starttime_; }
    const std::optional<ns::Date>& pushpic_endtime() const { return endtime_; }
    bool settop() const { return settop_; }
    const OptionalText& type() const { return type_; }
    const OptionalText& id() const { return id_; }

    // The name the boot-picture table stores the picture under: its 1024 x 768 address ("" when none).
    std::string getPushPicName() const;
    // 1 for a picture set on top, else 0.
    int getPushPicPriority() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText pic800_1280_;
    OptionalText pic1024_768_;
    OptionalText pic640_960_;
    OptionalText pic640_1136_;
    std::optional<ns::Date> starttime_;
    std::optional<ns::Date> endtime_;
    bool settop_ = false;
    OptionalText type_;
    OptionalText id_;
};
