#pragma once
// A web page the item opens in the browser (jump code 3).
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/WebTargetModel.h"

class AtWebModel : public WebTargetModel {};
