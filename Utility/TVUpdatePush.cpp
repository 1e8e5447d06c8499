/*
 * Forwards the album push requests to one file-wide set of functions, empty until install replaces
 * it whole; an unset member short-circuits to false, because calling an empty std::function would
 * throw std::bad_function_call.
 */
#include "Utility/TVUpdatePush.h"

namespace {

TVUpdatePush::Operations gOperations; // written at launch only

} // namespace

void TVUpdatePush::install(Operations operations) {
    gOperations = std::move(operations);
}

bool TVUpdatePush::add(const std::string& albumId) {
    return gOperations.add && gOperations.add(albumId);
}

bool TVUpdatePush::del(const std::string& albumId) {
    return gOperations.del && gOperations.del(albumId);
}

bool TVUpdatePush::close() {
    return gOperations.close && gOperations.close();
}

bool TVUpdatePush::open() {
    return gOperations.open && gOperations.open();
}

bool TVUpdatePush::clean() {
    return gOperations.clean && gOperations.clean();
}
