#pragma once
// A web page the item opens inside the app (jump code 5).
// Every key is required; an object missing one builds no target.
//
// Threads: any thread, one model at a time.
#include "service/WebTargetModel.h"

class AtWebInnerModel : public WebTargetModel {};
