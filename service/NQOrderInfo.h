#pragma once
// The order a payment page works on: what is bought (membership or one film), its price and validity, and
// whether the payment went through. A plain record: a new one has every text nil, numbers 0 and flags NO.
//
// Threads: any thread, one record at a time.
#include "platform/foundation/Date.h"

#include <optional>
#include <string>

class NQOrderInfo {
public:
    // The order number; nil or empty while the order still has to be made.
    const std::optional<std::string>& orderId() const { return orderId_; }
    void setOrderId(std::optional<std::string> v) { orderId_ = std::move(v); }
    const std::optional<std::string>& productName() const { return productName_; }
    void setProductName(std::optional<std::string> v) { productName_ = std::move(v); }
    // Price in yuan.
    float singlePrice() const { return singlePrice_; }
    void setSinglePrice(float v) { singlePrice_ = v; }
    // The end of the validity; nil when there is none.
    const std::optional<ns::Date>& dateExpired() const { return dateExpired_; }
    void setDateExpired(std::optional<ns::Date> v) { dateExpired_ = v; }
    // Days.
    int periodOfValidity() const { return periodOfValidity_; }
    void setPeriodOfValidity(int v) { periodOfValidity_ = v; }
    bool isExpired() const { return isExpired_; }
    void setIsExpired(bool v) { isExpired_ = v; }
    // "1" membership, "2" a single film.
    const std::optional<std::string>& ptype() const { return ptype_; }
    void setPtype(std::optional<std::string> v) { ptype_ = std::move(v); }
    const std::optional<std::string>& pid() const { return pid_; }
    void setPid(std::optional<std::string> v) { pid_ = std::move(v); }
    const std::optional<std::string>& movieType() const { return movieType_; }
    void setMovieType(std::optional<std::string> v) { movieType_ = std::move(v); }
    const std::optional<std::string>& movieTitle() const { return movieTitle_; }
    void setMovieTitle(std::optional<std::string> v) { movieTitle_ = std::move(v); }
    const std::optional<std::string>& movieId() const { return movieId_; }
    void setMovieId(std::optional<std::string> v) { movieId_ = std::move(v); }
    bool isPaySuccess() const { return isPaySuccess_; }
    void setIsPaySuccess(bool v) { isPaySuccess_ = v; }

private:
    std::optional<std::string> orderId_;
    std::optional<std::string> productName_;
    float singlePrice_ = 0;
    std::optional<ns::Date> dateExpired_;
    int periodOfValidity_ = 0;
    bool isExpired_ = false;
    std::optional<std::string> ptype_;
    std::optional<std::string> pid_;
    std::optional<std::string> movieType_;
    std::optional<std::string> movieTitle_;
    std::optional<std::string> movieId_;
    bool isPaySuccess_ = false;
};
