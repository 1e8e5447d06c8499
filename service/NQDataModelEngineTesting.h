#pragma once
// Tests only: hooks into the data engine that the app never sets.
#include <functional>

namespace NQDataModelEngineTesting {
// Called on the main thread after a full request has handled its fresh answer or transfer failure, with the URL
// module that was answered.
void setModuleAnswerObserver(std::function<void(int urlModule)> observer);
} // namespace NQDataModelEngineTesting
