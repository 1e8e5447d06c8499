#include "demo/src/ClientRoutes.h"

#include "demo/src/SearchRoutes.h"

#include <utility>

namespace demo {

std::shared_ptr<PushRoutes> installClientRoutes(DemoService& service, ModuleResolver resolver,
                                                const PlayRoutes::Salts& salts) {
    addModuleRoutes(service, std::move(resolver));
    PlayRoutes::install(service, salts);
    SearchRoutes::install(service);
    return PushRoutes::install(service);
}

} // namespace demo
