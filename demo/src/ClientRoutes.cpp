/*
 * Builds the client's service by chaining route installers, where the order decides who answers
 * first. The module routes go in before the other groups, so requests those pass on can still
 * reach them. The play routes need login tickets that exist only once the account routes are
 * installed, so a shared slot bridges the two. The push registry goes back to the caller.
 */
#include "demo/src/ClientRoutes.h"

#include "demo/src/AdRoutes.h"
#include "demo/src/FeedbackRoutes.h"
#include "demo/src/LiveRoutes.h"
#include "demo/src/LogUploadRoutes.h"
#include "demo/src/MembershipRoutes.h"
#include "demo/src/PumoRoutes.h"
#include "demo/src/SearchRoutes.h"

#include <memory>
#include <optional>
#include <utility>

namespace demo {

std::shared_ptr<PushRoutes> installClientRoutes(DemoService& service, ModuleResolver resolver,
                                                const PlayRoutes::Salts& salts, AccountRoutes::Log accountLog,
                                                const std::string& keptFolder) {
    addModuleRoutes(service, std::move(resolver));
    // The account routes come later (what they do not answer passes on to the routes installed before them), so
    // the cloud record reaches their tickets through this slot, filled before the service starts.
    auto accountsSlot = std::make_shared<std::shared_ptr<AccountRoutes>>();
    // An empty folder gives an empty path, which the cloud records take as memory only. The folder
    // is captured by reference, so this must not outlive the call.
    const auto kept = [&keptFolder](const char* name) {
        return keptFolder.empty() ? std::string() : keptFolder + "/" + name;
    };
    PlayRoutes::install(
        service, salts,
        [accountsSlot](const std::string& token) -> std::optional<std::string> {
            // While the slot is empty no token has a user, so a ticket check fails instead of
            // dereferencing null.
            return *accountsSlot ? (*accountsSlot)->uidOfTicket(token) : std::nullopt;
        },
        kept(CloudRoutes::kAppRecordFile));
    SearchRoutes::install(service);
    LiveRoutes::install(service, salts.liveStream);
    AdRoutes::install(service);
    FeedbackRoutes::install(service, salts.feedback);
    PumoRoutes::install(service);
    LogUploadRoutes::install(service, salts.logUpload);
    auto accounts = AccountRoutes::install(service, salts.loginSign, std::move(accountLog));
    *accountsSlot = accounts;
    if (!keptFolder.empty()) {
        accounts->keepTicketsIn(kept(AccountRoutes::kAppTicketFile));
    }
    MembershipRoutes::install(service);
    return PushRoutes::install(service);
}

} // namespace demo
