/*
 * Forwards two screen operations to callbacks held in one function-local static, which starts out
 * empty, so that calls made before install do nothing; install swaps the whole set, including
 * members left empty.
 */
#include "WeiBo/ShareLoginHost.h"

#include <utility>

namespace {

ShareLoginHost::Operations& operations() {
    static ShareLoginHost::Operations installed;
    return installed;
}

} // namespace

ShareLoginHost::Operations ShareLoginHost::install(Operations ops) {
    return std::exchange(operations(), std::move(ops));
}

void ShareLoginHost::addContentToShareLoginView(const std::shared_ptr<ui::View>& view) {
    if (operations().addContentToShareLoginView) {
        operations().addContentToShareLoginView(view);
    }
}

void ShareLoginHost::transitionToBase() {
    if (operations().transitionToBase) {
        operations().transitionToBase();
    }
}
