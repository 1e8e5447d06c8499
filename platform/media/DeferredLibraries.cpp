/*
 * Defines libmpv's C functions in the program itself and passes each call on to the real library,
 * which is opened with dlopen at the first call that needs it. A forwarder asks librarySymbol for
 * its address in the handle kept by mpvLibrary, stores the result in a function-local static and
 * from then on makes one indirect call. When the library or the function is absent the stored
 * address is null, and the forwarder answers with a fallback chosen by its return type.
 * PlayerLibraryPreload runs the same opening step on its own thread, so whichever route comes
 * first does the loading and both share one handle.
 */
#include "platform/media/DeferredLibraries.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/stream_cb.h>

#include <string>
#include <type_traits>

namespace media {

// The sonames (QIRO_MPV_SONAME and the others) are the names the build found, so the library opened is the one
// the headers describe.
void* openLibrary(const char* soname) {
    // RTLD_NOW resolves the library's undefined functions here, so an incomplete dependency fails
    // at this call, where it can be logged, and not in the middle of playback. RTLD_LOCAL keeps
    // its symbols out of the lookup for libraries loaded later; callers reach them through the
    // handle.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears the message as it returns it, so the result is kept: a second call would
        // give null, which must not reach a std::string.
        const char* reason = dlerror();
        ns::log::error(std::string("cannot load ") + soname + ": " + (reason ? reason : "unknown error"));
    }
    return handle;
}

void* librarySymbol(void* library, const char* name) {
    // A null library must not reach dlsym: glibc takes a null handle as RTLD_DEFAULT and searches
    // the global symbols, where it could find the forwarder of the same name, which would then
    // call itself without end.
    void* address = library ? dlsym(library, name) : nullptr;
    // When the library itself is null, openLibrary has logged the reason, so only a function
    // missing from an opened library is reported.
    if (library && !address) {
        ns::log::error(std::string(name) + " is missing from its library");
    }
    return address;
}

namespace {

void* mpvLibrary() {
    // Initialised once even when several threads arrive together: the others wait until dlopen
    // returns. A null result is kept as well, so a failed opening is neither retried nor logged
    // again.
    static void* const handle = openLibrary(QIRO_MPV_SONAME);
    return handle;
}

// Picks the fallback at compile time: int gives MPV_ERROR_NOT_IMPLEMENTED, which is negative like
// libmpv's other error codes, void gives nothing, pointers give null and the other integer types
// 0. The match is on int exactly, so an int64_t function such as mpv_client_id answers 0 and not
// an error code.
template <typename R> R unavailable() {
    if constexpr (std::is_same_v<R, int>) {
        return MPV_ERROR_NOT_IMPLEMENTED;
    } else if constexpr (!std::is_void_v<R>) {
        return R{};
    }
}

} // namespace

PlayerLibraryPreload::PlayerLibraryPreload(std::chrono::milliseconds delay)
    : PlayerLibraryPreload(delay, [] { mpvLibrary(); }) {}

// thread_ is declared last in the class, so mutex_, stop_ and stopping_ exist before the thread
// that uses them starts; moving the member up would break that.
PlayerLibraryPreload::PlayerLibraryPreload(std::chrono::milliseconds delay, std::function<void()> load)
    : thread_([this, delay, load = std::move(load)] {
          {
              // The inner block releases the mutex before load() runs. Holding it longer would
              // make the destructor wait at its lock as well as at the join.
              std::unique_lock lock(mutex_);
              // The predicate is tested before sleeping and after each wake-up, so an early stop
              // is seen and a spurious wake-up ignored. True means the object is ending; false
              // means the delay ran out, which with a delay of 0 is at once.
              if (stop_.wait_for(lock, delay, [this] { return stopping_; })) {
                  return;
              }
          }
          load();
      }) {}

PlayerLibraryPreload::~PlayerLibraryPreload() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the change cannot fall between the thread's test of stopping_ and
        // its going to sleep; the notification would then be lost and the whole delay waited out.
        stopping_ = true;
    }
    stop_.notify_all();
    // The thread uses this object's members, so it has to finish before they go; destroying a
    // std::thread that is still joinable would also end the process.
    thread_.join();
}

} // namespace media

// Each function resolves its address once, at its first call.
#define QIRO_FORWARD(R, name, params, args)                                                                            \
    extern "C" R name params {                                                                                         \
        static const auto address = reinterpret_cast<R(*) params>(media::librarySymbol(media::mpvLibrary(), #name));   \
        if (!address) {                                                                                                \
            return media::unavailable<R>();                                                                            \
        }                                                                                                              \
        return address args;                                                                                           \
    }

// Kept apart from the macro, whose fallback for a const char* function is null. A caller that
// looks up the MPV_ERROR_NOT_IMPLEMENTED another forwarder gave it still gets a readable text, and
// one with static storage like libmpv's own, so nobody frees it.
extern "C" const char* mpv_error_string(int error) {
    static const auto address =
        reinterpret_cast<const char* (*)(int)>(media::librarySymbol(media::mpvLibrary(), "mpv_error_string"));
    return address ? address(error) : "the player's library is not available";
}

// The name given here is also the string handed to dlsym, so it must be spelled as the library
// exports it. Since the mpv headers declare the same C functions, a return type or parameter list
// that differs from theirs does not compile. Without the library this first one returns 0, and a
// void one such as mpv_free returns without doing anything.
QIRO_FORWARD(unsigned long, mpv_client_api_version, (), ())
QIRO_FORWARD(void, mpv_free, (void* data), (data))
QIRO_FORWARD(const char*, mpv_client_name, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(int64_t, mpv_client_id, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(mpv_handle*, mpv_create, (), ())
QIRO_FORWARD(int, mpv_initialize, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(void, mpv_destroy, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(mpv_handle*, mpv_create_client, (mpv_handle * ctx, const char* name), (ctx, name))
QIRO_FORWARD(mpv_handle*, mpv_create_weak_client, (mpv_handle * ctx, const char* name), (ctx, name))
QIRO_FORWARD(int, mpv_load_config_file, (mpv_handle * ctx, const char* filename), (ctx, filename))
QIRO_FORWARD(int64_t, mpv_get_time_us, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(void, mpv_free_node_contents, (mpv_node * node), (node))
QIRO_FORWARD(int, mpv_set_option, (mpv_handle * ctx, const char* name, mpv_format format, void* data),
             (ctx, name, format, data))
QIRO_FORWARD(int, mpv_set_option_string, (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
QIRO_FORWARD(int, mpv_command, (mpv_handle * ctx, const char** args), (ctx, args))
QIRO_FORWARD(int, mpv_command_node, (mpv_handle * ctx, mpv_node* args, mpv_node* result), (ctx, args, result))
QIRO_FORWARD(int, mpv_command_ret, (mpv_handle * ctx, const char** args, mpv_node* result), (ctx, args, result))
QIRO_FORWARD(int, mpv_command_string, (mpv_handle * ctx, const char* args), (ctx, args))
QIRO_FORWARD(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply_userdata, const char** args),
             (ctx, reply_userdata, args))
QIRO_FORWARD(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node* args),
             (ctx, reply_userdata, args))
QIRO_FORWARD(void, mpv_abort_async_command, (mpv_handle * ctx, uint64_t reply_userdata), (ctx, reply_userdata))
QIRO_FORWARD(int, mpv_set_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),
             (ctx, name, format, data))
QIRO_FORWARD(int, mpv_set_property_string, (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
QIRO_FORWARD(int, mpv_set_property_async,
             (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format, void* data),
             (ctx, reply_userdata, name, format, data))
QIRO_FORWARD(int, mpv_get_property, (mpv_handle * ctx, const char* name, mpv_format format, void* data),
             (ctx, name, format, data))
QIRO_FORWARD(char*, mpv_get_property_string, (mpv_handle * ctx, const char* name), (ctx, name))
QIRO_FORWARD(char*, mpv_get_property_osd_string, (mpv_handle * ctx, const char* name), (ctx, name))
QIRO_FORWARD(int, mpv_get_property_async,
             (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format),
             (ctx, reply_userdata, name, format))
QIRO_FORWARD(int, mpv_observe_property,
             (mpv_handle * mpv, uint64_t reply_userdata, const char* name, mpv_format format),
             (mpv, reply_userdata, name, format))
QIRO_FORWARD(int, mpv_unobserve_property, (mpv_handle * mpv, uint64_t registered_reply_userdata),
             (mpv, registered_reply_userdata))
QIRO_FORWARD(const char*, mpv_event_name, (mpv_event_id event), (event))
QIRO_FORWARD(int, mpv_event_to_node, (mpv_node * dst, mpv_event* src), (dst, src))
QIRO_FORWARD(int, mpv_request_event, (mpv_handle * ctx, mpv_event_id event, int enable), (ctx, event, enable))
QIRO_FORWARD(int, mpv_request_log_messages, (mpv_handle * ctx, const char* min_level), (ctx, min_level))
QIRO_FORWARD(mpv_event*, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout))
QIRO_FORWARD(void, mpv_wakeup, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void* d), void* d), (ctx, cb, d))
QIRO_FORWARD(void, mpv_wait_async_requests, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(int, mpv_hook_add, (mpv_handle * ctx, uint64_t reply_userdata, const char* name, int priority),
             (ctx, reply_userdata, name, priority))
QIRO_FORWARD(int, mpv_hook_continue, (mpv_handle * ctx, uint64_t id), (ctx, id))
QIRO_FORWARD(int, mpv_get_wakeup_pipe, (mpv_handle * ctx), (ctx))
QIRO_FORWARD(int, mpv_render_context_create, (mpv_render_context * *res, mpv_handle* mpv, mpv_render_param* params),
             (res, mpv, params))
QIRO_FORWARD(int, mpv_render_context_set_parameter, (mpv_render_context * ctx, mpv_render_param param), (ctx, param))
QIRO_FORWARD(int, mpv_render_context_get_info, (mpv_render_context * ctx, mpv_render_param param), (ctx, param))
QIRO_FORWARD(void, mpv_render_context_set_update_callback,
             (mpv_render_context * ctx, mpv_render_update_fn callback, void* callback_ctx),
             (ctx, callback, callback_ctx))
QIRO_FORWARD(uint64_t, mpv_render_context_update, (mpv_render_context * ctx), (ctx))
QIRO_FORWARD(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param* params), (ctx, params))
QIRO_FORWARD(void, mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx))
QIRO_FORWARD(void, mpv_render_context_free, (mpv_render_context * ctx), (ctx))
QIRO_FORWARD(int, mpv_stream_cb_add_ro,
             (mpv_handle * ctx, const char* protocol, void* user_data, mpv_stream_cb_open_ro_fn open_fn),
             (ctx, protocol, user_data, open_fn))

#undef QIRO_FORWARD
