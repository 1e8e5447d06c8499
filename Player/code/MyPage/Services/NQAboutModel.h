#pragma once
// The service's "about" answer: version and upgrade offer, contact lines and the two introductions. Every key is
// required (null counts as missing): a body lacking one builds no model.
//
// Threads: any thread, one model at a time.
#include "service/NQJSONModel.h"

class NQAboutModel : public NQJSONModel {
public:
    const OptionalText& appintro() const { return appintro_; }
    const OptionalText& apptitle() const { return apptitle_; }
    const OptionalText& email() const { return email_; }
    const OptionalText& qirointro() const { return qirointro_; }
    const OptionalText& qirotitle() const { return qirotitle_; }
    const OptionalText& newversion() const { return newversion_; }
    const OptionalText& qq() const { return qq_; }
    const OptionalText& siteurl() const { return siteurl_; }
    const OptionalText& telphone() const { return telphone_; }
    const OptionalText& upgrade() const { return upgrade_; }
    const OptionalText& url() const { return url_; }
    const OptionalText& version() const { return version_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText appintro_, apptitle_, email_, qirointro_, qirotitle_, newversion_, qq_, siteurl_, telphone_, upgrade_,
        url_, version_;
};
