#pragma once
// The user's movie vouchers as the voucher-list answer gives them (a flat answer, no envelope): the result code,
// one page of voucher batches with the number of batches in all, and the service's texts and picture for the
// empty state. JSON rules of NQJSONModel with keys equal to the field names; only "code" is required.
//
// Threads: pure data; any thread, one record at a time.
#include "service/ModelFieldReaders.h"
#include "service/NQJSONModel.h"

#include <memory>

class MovieVoucherTicketShows : public NQJSONModel {
public:
    const OptionalText& endTime() const { return endTime_; } // milliseconds since 1970
    const OptionalText& pid() const { return pid_; }
    const OptionalText& biginTime() const { return biginTime_; }
    const OptionalText& ticketName() const { return ticketName_; }
    const OptionalText& ticketCode() const { return ticketCode_; }
    const OptionalText& totalNumber() const { return totalNumber_; }
    const OptionalText& ticketSource() const { return ticketSource_; }
    const OptionalText& usedNumber() const { return usedNumber_; }
    const OptionalText& isExpired() const { return isExpired_; }
    // YES when "isExpired" is missing or reads 1.
    bool expired() const { return !isExpired_ || integerOfText(isExpired_) == 1; }

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText endTime_, pid_, biginTime_, ticketName_, ticketCode_, totalNumber_, ticketSource_, usedNumber_,
        isExpired_;
};

class MovieVoucherValue : public NQJSONModel {
public:
    const modelfields::OptionalModels<MovieVoucherTicketShows>& ticketShows() const { return ticketShows_; }
    const OptionalText& totalSize() const { return totalSize_; }
    int total() const { return static_cast<int>(integerOfText(totalSize_)); }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalModels<MovieVoucherTicketShows> ticketShows_;
    OptionalText totalSize_;
};

class ServletInfoModel : public NQJSONModel {
public:
    const modelfields::OptionalTexts& content() const { return content_; }
    const OptionalText& mobilePic() const { return mobilePic_; }
    const OptionalText& padPic() const { return padPic_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    modelfields::OptionalTexts content_;
    OptionalText mobilePic_, padPic_;
};

class MovieVoucherListModel : public NQJSONModel {
public:
    const std::string& code() const { return code_; }
    const std::shared_ptr<MovieVoucherValue>& values() const { return values_; }
    const std::shared_ptr<ServletInfoModel>& servletInfo() const { return servletInfo_; } // JSON "ServletInfo"

protected:
    bool readJSON(Reader& reader) override;

private:
    std::string code_;
    std::shared_ptr<MovieVoucherValue> values_;
    std::shared_ptr<ServletInfoModel> servletInfo_;
};

// A record of the same family that nothing builds: three required texts.
class MovieVoucherModel : public NQJSONModel {
public:
    const std::string& code() const { return code_; }
    const std::string& values() const { return values_; }
    const std::string& size() const { return size_; }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::string code_, values_, size_;
};
