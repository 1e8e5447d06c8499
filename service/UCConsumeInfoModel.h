#pragma once
// One of the user's orders in the account service's order list: every field an optional text, as the service
// sends it. The order pages read the order number, type, name, amount, payment state and times; getOrderInfo
// makes the order a payment page pays again.
//
// Threads: any thread, one record at a time.
#include "service/NQJSONModel.h"

#include <memory>
#include <string>

class NQOrderInfo;

class UCConsumeInfoModel : public NQJSONModel {
public:
    const OptionalText& status() const { return status_; }
    const OptionalText& userName() const { return userName_; }
    const OptionalText& orderId() const { return orderId_; }
    const OptionalText& orderType() const { return orderType_; }
    const OptionalText& orderFrom() const { return orderFrom_; }
    const OptionalText& aid() const { return aid_; }
    const OptionalText& aid2() const { return aid2_; } // the album of a film order
    const OptionalText& orderName() const { return orderName_; }
    const OptionalText& aidName() const { return aidName_; }
    const OptionalText& moneyName() const { return moneyName_; }
    const OptionalText& money() const { return money_; }
    const OptionalText& statusName() const { return statusName_; } // "1", "2" paid; "-1", "-2" expired
    const OptionalText& createTime() const { return createTime_; } // ms since 1970
    const OptionalText& cancelTime() const { return cancelTime_; } // ms since 1970
    const OptionalText& videoId() const { return videoId_; }       // the product of orders of type "1" and "2"
    const OptionalText& payType() const { return payType_; }
    const OptionalText& pakBuyCount() const { return pakBuyCount_; }
    const OptionalText& payChannel() const { return payChannel_; }
    const OptionalText& payTime() const { return payTime_; }
    const OptionalText& subOrderFrom() const { return subOrderFrom_; }
    const OptionalText& userId() const { return userId_; }
    const OptionalText& userIp() const { return userIp_; }

    // The order to pay: membership for types "1" and "2" (ptype "1", the product the video id), otherwise one
    // film (ptype "2", the product the order type); the price is the whole part of "money" divided by 10.
    std::shared_ptr<NQOrderInfo> getOrderInfo() const;
    // "2" expired, "1" paid membership (type 0 or 1), "-1" paid otherwise, "0" unpaid.
    std::string getItemConsumpStatus() const;

protected:
    bool readJSON(Reader& reader) override;

private:
    OptionalText status_, userName_, orderId_, orderType_, orderFrom_, aid_, aid2_, orderName_, aidName_, moneyName_,
        money_, statusName_, createTime_, cancelTime_, videoId_, payType_, pakBuyCount_, payChannel_, payTime_,
        subOrderFrom_, userId_, userIp_;
};
