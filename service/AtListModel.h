#pragma once
// The jump targets of a catalogue item ("atList"), one per jump code that needs more than the item's ids: the key's
// number is the code ("at_3" a web page, "at_4" a topic, "at_5" an in-app page, "at_6" a live stream, "at_8" a
// television live stream). Every target is optional: one whose object does not build stays nil while the rest of
// the list builds.
//
// Threads: any thread, one model at a time.
#include "service/AtLivingModel.h"
#include "service/AtSubjectModel.h"
#include "service/AtTvLivingModel.h"
#include "service/AtWebInnerModel.h"
#include "service/AtWebModel.h"

#include <memory>

class AtListModel : public NQJSONModel {
public:
    const std::shared_ptr<AtWebModel>& atWeb() const { return atWeb_; }
    void setAtWeb(std::shared_ptr<AtWebModel> v) { atWeb_ = std::move(v); }
    const std::shared_ptr<AtSubjectModel>& atSubject() const { return atSubject_; }
    void setAtSubject(std::shared_ptr<AtSubjectModel> v) { atSubject_ = std::move(v); }
    const std::shared_ptr<AtWebInnerModel>& atWebInner() const { return atWebInner_; }
    void setAtWebInner(std::shared_ptr<AtWebInnerModel> v) { atWebInner_ = std::move(v); }
    const std::shared_ptr<AtLivingModel>& atLiving() const { return atLiving_; }
    void setAtLiving(std::shared_ptr<AtLivingModel> v) { atLiving_ = std::move(v); }
    const std::shared_ptr<AtTvLivingModel>& atTvLiving() const { return atTvLiving_; }
    void setAtTvLiving(std::shared_ptr<AtTvLivingModel> v) { atTvLiving_ = std::move(v); }

protected:
    bool readJSON(Reader& reader) override;

private:
    std::shared_ptr<AtWebModel> atWeb_;
    std::shared_ptr<AtSubjectModel> atSubject_;
    std::shared_ptr<AtWebInnerModel> atWebInner_;
    std::shared_ptr<AtLivingModel> atLiving_;
    std::shared_ptr<AtTvLivingModel> atTvLiving_;
};
