#pragma once

// Everything the client asks of the demo service, installed in the order it must be: the URL-module fixtures
// (with the catalogue's generated answers and its posters), then the play routes, the search routes, the live TV
// routes, the feedback and problem-report routes, the account routes, the membership routes, then the follow-push
// routes. A later route answers its own requests on the shared dynamic API path before the earlier ones, which would
// answer them with a fixture (or its absence). The standalone service and the app's in-process service both install
// through here, so a client sees the same service either way.
//
// Threads: install before the service starts; the routes run on its worker threads.

#include "demo/src/AccountRoutes.h"
#include "demo/src/DemoService.h"
#include "demo/src/ModuleRoutes.h"
#include "demo/src/PlayRoutes.h"
#include "demo/src/PushRoutes.h"

#include <memory>

namespace demo {

// The follow-push registry installed (the tests read it).
// `accountLog` hears what the account routes tell a developer (logins, the SMS codes sent); `keptFolder`, when
// given, keeps the login tickets (AccountRoutes::kAppTicketFile) and the cloud play records
// (CloudRoutes::kAppRecordFile) there across restarts.
std::shared_ptr<PushRoutes> installClientRoutes(DemoService& service, ModuleResolver resolver,
                                                const PlayRoutes::Salts& salts, AccountRoutes::Log accountLog = {},
                                                const std::string& keptFolder = {});

} // namespace demo
