#pragma once

// Routes of the demo service that answer URL-module requests of the client from fixtures named by module number,
// demo/fixtures/modules/<module>.json, each wrapped in the service's envelope
//     {"header": {"status": "1", "markid": <digest of the body>}, "body": <fixture>}.
// A fixture that already is an envelope (an object with "header" and "body") is served as it is, so a fixture can
// answer another status; modules/<module>.raw.json is served as it is (answers that are no envelope, such as the
// play dispatch). "{{BASE}}" in a fixture becomes the service's base URL, so fixtures can point at its media, and
// "{{NOW}}" the current time in whole seconds since 1970 (the server's time).
// A module without a fixture, or with a fixture that does not parse, answers an envelope of status "3"; a request
// that names no module answers 404 with such an envelope.
//
// Routes (any method):  <apiPrefix>dynamic.php          URL type 1
//                       <apiPrefix>....mindex.html      URL type 2
//                       /dispatch/...                   URL type 3 (the play-dispatch addresses of fixtures)
// and, after them (so they win), the catalogue's generated home and channel-index answers (CatalogueRoutes).
//
// The demo does not know the client's module table: `resolver` tells the module of a request, given the URL as
// the service received it (its base URL, the decoded path and the query rebuilt from the parameters); the app and
// the tests pass the catalogue's pair lookup. It runs on the service's worker threads.

#include "demo/src/DemoService.h"

#include <functional>
#include <string>

namespace demo {

using ModuleResolver = std::function<int(const std::string& url)>;

void addModuleRoutes(DemoService& service, ModuleResolver resolver, const std::string& apiPrefix = "/android/");

// The fixture routes alone, without the generated answers: for tests of the request engine whose fixtures stand
// for statuses rather than for the modules' real answers.
void addFixtureModuleRoutes(DemoService& service, ModuleResolver resolver, const std::string& apiPrefix = "/android/");

// An answer of status `status` in the service's envelope, its markid the digest of `bodyJSON`.
std::string envelopeOf(const std::string& status, const std::string& bodyJSON);

// The module `resolver` tells for a request of these routes (0 for none), and the answer the routes give it: for
// routes that answer some modules otherwise and leave the rest to the fixtures.
int moduleOfRequest(const DemoService& service, const ModuleResolver& resolver, const Request& request);
void answerModuleRequest(const DemoService& service, const ModuleResolver& resolver, const Request& request,
                         Response& response);

} // namespace demo
