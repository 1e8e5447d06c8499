#include "platform/host/SdlHost.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainLoopWake.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/host/BareX11.h"
#include "platform/host/WindowInput.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace host {

namespace {
constexpr double kFrameInterval = 1.0 / 60;
// Nothing scheduled: still look once a second.
constexpr double kLongestSleep = 1;
} // namespace

struct SdlHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    SDL_Texture* texture = nullptr;
    render::Renderer renderer;
    bool open = false;
    bool mouseDown = false;
    bool twoFingersDown = false; // a right-button drag: two fingers side by side
    bool closed = false;
    const ui::View* root = nullptr; // identity of the tree given to the renderer
    double forcedScale = 0;         // --scale; 0 fits the stage to the window
    StageFit stage;                 // where the stage sits in the drawable, for drawing and for input
    bool wholeUpload = true;        // the texture holds nothing yet, or may have lost what it held
    bool presented = false;         // a frame reached the window

    ~Impl() {
        if (texture) {
            SDL_DestroyTexture(texture);
        }
        if (sdlRenderer) {
            SDL_DestroyRenderer(sdlRenderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        if (open) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    std::shared_ptr<ui::Window> keyWindow() const { return ui::Window::keyWindow(); }

    // A point of the window (SDL's window coordinates, which HiDPI drawables multiply) on the stage.
    ui::Point stagePoint(double x, double y) const {
        int ww = 0, wh = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GetRendererOutputSize(sdlRenderer, &pw, &ph);
        double sx = ww > 0 && pw > 0 ? double(pw) / ww : 1;
        double sy = wh > 0 && ph > 0 ? double(ph) / wh : 1;
        return stage.toStage({x * sx, y * sy});
    }

    void touch(ui::TouchPhase phase, int finger, ui::Point p) {
        auto w = keyWindow();
        if (!w) {
            return;
        }
        ui::dispatchTouch(w, finger, phase, w->pointFromPresentation(p));
    }

    void touch(ui::TouchPhase phase, int finger, double x, double y) { touch(phase, finger, stagePoint(x, y)); }

    // One notch moves the content 40 points. A vertical wheel with shift held scrolls sideways.
    void wheel(const SDL_MouseWheelEvent& e) {
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        double dx = e.preciseX, dy = e.preciseY;
        if (e.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dx = -dx;
            dy = -dy;
        }
        ui::Point delta{dx * kWheelStep, -dy * kWheelStep};
        if (SDL_GetModState() & KMOD_SHIFT) {
            delta = {-dy * kWheelStep + dx * kWheelStep, 0};
        }
        scrollWheel(keyWindow(), stagePoint(mx, my), delta);
    }

    static constexpr double kWheelStep = 40;

    // F11: the window covers the screen (the stage fitted into it) or returns to its size and place.
    void toggleFullScreen() {
        if (!window) {
            return;
        }
        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!full) {
            SDL_GetWindowSize(window, &windowed.w, &windowed.h);
            SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        }
        if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            ns::log::warning(std::string("the window cannot go full screen: ") + SDL_GetError());
        } else if (!full) {
            // Without a window manager SDL takes the screen's size while the window keeps its own.
            coverDisplayOnBareX11(window);
        } else if (windowed.w > 0 && windowed.h > 0) {
            // Without a window manager nothing gives the window its size back: it would keep the screen's,
            // the stage fitted to a drawable the screen no longer shows.
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w != windowed.w || h != windowed.h) {
                SDL_SetWindowSize(window, windowed.w, windowed.h);
                SDL_SetWindowPosition(window, windowed.x, windowed.y);
            }
        }
        wholeUpload = true;
    }

    SDL_Rect windowed{}; // the window's place before F11 took it over the screen

    static void marked(const std::string& text) {
        auto* r = ui::Responder::currentFirstResponder();
        if (auto* f = dynamic_cast<ui::TextField*>(r)) {
            f->setMarkedText(text);
        } else if (auto* t = dynamic_cast<ui::TextView*>(r)) {
            t->setMarkedText(text);
        }
    }

    void handle(const SDL_Event& e) {
        auto app = ui::Application::shared();
        switch (e.type) {
        case SDL_QUIT:
            closed = true;
            if (app) {
                app->terminate();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || mouseDown || twoFingersDown) {
                break;
            }
            if (e.button.button == SDL_BUTTON_LEFT) {
                mouseDown = true;
                touch(ui::TouchPhase::Began, 0, e.button.x, e.button.y);
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                // A mouse has one pointer: the right button stands for the two-finger gestures (push to TV).
                twoFingersDown = true;
                twoFingerTouch(keyWindow(), ui::TouchPhase::Began, stagePoint(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            if (mouseDown) {
                touch(ui::TouchPhase::Moved, 0, e.motion.x, e.motion.y);
            } else if (twoFingersDown) {
                twoFingerTouch(keyWindow(), ui::TouchPhase::Moved, stagePoint(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            if (mouseDown && e.button.button == SDL_BUTTON_LEFT) {
                mouseDown = false;
                touch(ui::TouchPhase::Ended, 0, e.button.x, e.button.y);
            } else if (twoFingersDown && e.button.button == SDL_BUTTON_RIGHT) {
                twoFingersDown = false;
                twoFingerTouch(keyWindow(), ui::TouchPhase::Ended, stagePoint(e.button.x, e.button.y));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto phase = e.type == SDL_FINGERDOWN ? ui::TouchPhase::Began
                         : e.type == SDL_FINGERUP ? ui::TouchPhase::Ended
                                                  : ui::TouchPhase::Moved;
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window, &ww, &wh);
            touch(phase, 1 + static_cast<int>(e.tfinger.fingerId % 1000), e.tfinger.x * ww, e.tfinger.y * wh);
            break;
        }
        case SDL_MOUSEWHEEL:
            wheel(e.wheel);
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The driver lost its device and the textures with it.
            if (texture) {
                SDL_DestroyTexture(texture);
            }
            texture = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                        render::Renderer::kWidth, render::Renderer::kHeight);
            wholeUpload = true;
            present(true);
            break;
        case SDL_TEXTINPUT:
            marked("");
            ui::sendText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            marked(e.edit.text);
            break;
        case SDL_KEYDOWN: {
            // The window's own keys, as desktop players have them.
            if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
                closed = true;
                if (app) {
                    app->terminate();
                }
                break;
            }
            if (e.key.keysym.sym == SDLK_F11) {
                toggleFullScreen();
                break;
            }
            // F9: the tablet shaken (the shake share), as the script's "shake" sends it.
            if (e.key.keysym.sym == SDLK_F9) {
                if (auto w = keyWindow()) {
                    ui::dispatchMotion(w, ui::EventSubtype::MotionShake);
                }
                break;
            }
            ui::Key key;
            bool known = true;
            switch (e.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                key = ui::Key::Return;
                break;
            case SDLK_BACKSPACE:
                key = ui::Key::Backspace;
                break;
            case SDLK_TAB:
                key = ui::Key::Tab;
                break;
            case SDLK_ESCAPE:
                key = ui::Key::Escape;
                break;
            case SDLK_LEFT:
                key = ui::Key::Left;
                break;
            case SDLK_RIGHT:
                key = ui::Key::Right;
                break;
            case SDLK_UP:
                key = ui::Key::Up;
                break;
            case SDLK_DOWN:
                key = ui::Key::Down;
                break;
            case SDLK_SPACE:
                key = ui::Key::Space;
                break;
            default:
                known = false;
                key = ui::Key::Escape;
                break;
            }
            // Escape is the platform's back unless the first responder (an editor) uses it; the player's keys
            // reach it when no editor has the keyboard.
            if (known) {
                pressKey(keyWindow(), key);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (!app) {
                break;
            }
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                app->becomeActive();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (auto w = keyWindow()) {
                    ui::cancelAllTouches(w);
                }
                mouseDown = false;
                twoFingersDown = false;
                app->resignActive();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                app->enterBackground();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                wholeUpload = true;
                present(true);
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }

    // Copies what the renderer drew since the last upload into the texture: only the changed rectangles (a
    // frame where the carousel moves changes a strip, not the window), or all of it when the texture's content
    // is not known to be the last frame's.
    void upload() {
        auto rects = renderer.takeChangedRects();
        const int stride = renderer.stride();
        if (!wholeUpload) {
            // Each update has a fixed cost; a frame changed in many small places uploads their bounding box.
            if (rects.size() > kMaxUploadRects) {
                int x0 = render::Renderer::kWidth, y0 = render::Renderer::kHeight, x1 = 0, y1 = 0;
                for (const auto& r : rects) {
                    x0 = std::min(x0, r.x);
                    y0 = std::min(y0, r.y);
                    x1 = std::max(x1, r.x + r.width);
                    y1 = std::max(y1, r.y + r.height);
                }
                rects = {{x0, y0, x1 - x0, y1 - y0}};
            }
            bool failed = false;
            for (const auto& r : rects) {
                if (r.width <= 0 || r.height <= 0) {
                    continue;
                }
                SDL_Rect area{r.x, r.y, r.width, r.height};
                const std::uint8_t* first = renderer.pixels() + static_cast<std::ptrdiff_t>(r.y) * stride + r.x * 4;
                if (SDL_UpdateTexture(texture, &area, first, stride) != 0) {
                    failed = true; // the texture may now hold part of a frame
                    break;
                }
            }
            if (!failed) {
                return;
            }
        }
        // Until a whole upload succeeds, the texture's content is not known.
        wholeUpload = SDL_UpdateTexture(texture, nullptr, renderer.pixels(), stride) != 0;
    }

    static constexpr std::size_t kMaxUploadRects = 16;

    bool present(bool force) {
        if (!open || !texture) {
            return false;
        }
        if (auto w = keyWindow(); w && w.get() != root) {
            root = w.get();
            renderer.setRoot(w);
        }
        bool drew = renderer.renderIfNeeded();
        // A frame drawn outside present (a snapshot) still has to reach the window.
        if (!drew && !force && !renderer.hasChangedRects()) {
            return false;
        }
        if (!drew) {
            renderer.render();
        }
        upload();
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(sdlRenderer, &pw, &ph);
        stage = StageFit::fit(pw, ph, forcedScale);
        SDL_SetTextureScaleMode(texture, stage.sharp ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        SDL_Rect dest{int(stage.rect.origin.x), int(stage.rect.origin.y), int(stage.rect.size.width),
                      int(stage.rect.size.height)};
        SDL_SetRenderDrawColor(sdlRenderer, 0, 0, 0, 255);
        SDL_RenderClear(sdlRenderer);
        SDL_RenderCopy(sdlRenderer, texture, nullptr, &dest);
        SDL_RenderPresent(sdlRenderer);
        ns::log::debug("presented a frame"); // what the idle benchmark counts
        if (!presented) {
            presented = true;
            ns::log::info("the first frame is on screen"); // the start's end, as the cold-start benchmark times it
        }
        return true;
    }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() = default;

void SdlHost::setScale(double scale) {
    impl_->forcedScale = scale > 0 ? scale : 0;
}

namespace {

// SDL falls back to drivers that show nothing when the display cannot be opened; only a driver asked for by name
// may be one of them.
bool showsNothing(const char* driver) {
    if (!driver) {
        return true;
    }
    std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") {
        return false;
    }
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || name != asked;
}

std::string displayNames() {
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!names.empty()) {
            names += ", ";
        }
        names += std::string(variable) + "=" + (value && *value ? value : "(unset)");
    }
    return names;
}

// The window's icon from the resources folder, when there is one.
void setIcon(SDL_Window* window) {
    auto path = ns::Bundle::mainBundle()->pathForResource("qiro-icon", "png");
    if (path.empty()) {
        return;
    }
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(image), cairo_image_surface_get_width(image),
            cairo_image_surface_get_height(image), 32, cairo_image_surface_get_stride(image), SDL_PIXELFORMAT_ARGB8888);
        if (icon) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    cairo_surface_destroy(image);
}

// Without a GPU render node, GL is Mesa's processor rasteriser, whose start alone held the first frame back a
// quarter of a second; SDL's software renderer does the same work (upload, scale, present) without it. A render
// driver the user names is left to SDL.
bool drawsOnTheProcessor() {
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && *driver) {
        return false;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().starts_with("renderD")) {
            return false;
        }
    }
    return true;
}

// 2, 1.5, 0.25: a scale as the user typed it.
std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

bool SdlHost::open(std::string* error) {
    if (impl_->open) {
        return true;
    }
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("cannot open the display (") + displayNames() + "): " + SDL_GetError());
    }
    impl_->open = true;
    if (const char* driver = SDL_GetCurrentVideoDriver(); showsNothing(driver)) {
        return fail("cannot open the display (" + displayNames() + "); SDL fell back to its " +
                    (driver ? driver : "unknown") + " driver, which shows nothing");
    }
    // The stage at its scale (1 unless forced), shrunk to the display's usable area (title bar included) with
    // its aspect kept: a 1366 x 768 laptop cannot show 768 rows under a title bar.
    const double scale = impl_->forcedScale > 0 ? impl_->forcedScale : 1;
    int width = int(render::Renderer::kWidth * scale), height = int(render::Renderer::kHeight * scale);
    impl_->window = SDL_CreateWindow("qiro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl_->window) {
        return fail(SDL_GetError());
    }
    SDL_SetWindowMinimumSize(impl_->window, render::Renderer::kWidth / 4, render::Renderer::kHeight / 4);
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(impl_->window), &usable) == 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(impl_->window, &top, &left, &bottom, &right);
        double roomW = usable.w - left - right, roomH = usable.h - top - bottom;
        if (roomW > 0 && roomH > 0 && (width > roomW || height > roomH)) {
            ui::Size fitted = StageFit::fittingSize(roomW, roomH);
            SDL_SetWindowSize(impl_->window, int(fitted.width), int(fitted.height));
            SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            // A forced scale would now show only the middle of the stage (or none of it): fit it instead.
            if (impl_->forcedScale > 0) {
                ns::log::warning("the stage at scale " + shortNumber(impl_->forcedScale) + " (" +
                                 std::to_string(width) + " x " + std::to_string(height) +
                                 ") does not fit the display (" + std::to_string(int(roomW)) + " x " +
                                 std::to_string(int(roomH)) + " usable): fitted to the window instead");
                impl_->forcedScale = 0;
            }
        }
    }
    setIcon(impl_->window);
    SDL_ShowWindow(impl_->window);
    if (drawsOnTheProcessor()) {
        // The window's own frame buffer: SDL would otherwise put a GL texture behind the software renderer too.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        impl_->sdlRenderer = SDL_CreateRenderer(impl_->window, -1, 0);
    }
    if (!impl_->sdlRenderer) {
        impl_->sdlRenderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (impl_->sdlRenderer) {
        impl_->texture = SDL_CreateTexture(impl_->sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           render::Renderer::kWidth, render::Renderer::kHeight);
    }
    if (!impl_->texture) {
        return fail(SDL_GetError());
    }
    SDL_StartTextInput();
    return true;
}

bool SdlHost::pumpEvents() {
    SDL_Event e;
    while (impl_->open && SDL_PollEvent(&e)) {
        impl_->handle(e);
    }
    return !impl_->closed;
}

bool SdlHost::present(bool force) {
    return impl_->present(force);
}

int SdlHost::run() {
    if (!impl_->open && !open()) {
        return 1;
    }
    auto& loop = ns::RunLoop::main();
    // Work posted or scheduled on the main loop, from any thread, ends the wait below; one wake-up event at a
    // time is enough.
    static const Uint32 wakeEvent = SDL_RegisterEvents(1);
    auto wakePending = std::make_shared<std::atomic<bool>>(false);
    ns::setMainLoopWakeHook([wakePending] {
        if (wakeEvent != static_cast<Uint32>(-1) && !wakePending->exchange(true)) {
            SDL_Event wake{};
            wake.type = wakeEvent;
            SDL_PushEvent(&wake);
        }
    });
    impl_->present(true);
    while (!impl_->closed) {
        // Sleeps until input, posted work or the loop's next timer; while something moves, until the next frame.
        const bool moving = ui::View::runningAnimationCount() > 0 || impl_->renderer.needsRender();
        const double wait = std::min(ns::Timer::secondsUntilNextFire(loop), moving ? kFrameInterval : kLongestSleep);
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(wait * 1000)))) {
            impl_->handle(e);
        }
        wakePending->store(false); // work posted from here on pushes a new wake-up
        pumpEvents();
        loop.runUntilIdle();
        impl_->present(ui::View::runningAnimationCount() > 0);
    }
    ns::setMainLoopWakeHook(nullptr);
    return 0;
}

bool SdlHost::readBack(std::vector<std::uint32_t>& pixels) {
    const auto& r = impl_->stage.rect;
    if (!impl_->open || r.size.width != render::Renderer::kWidth || r.size.height != render::Renderer::kHeight) {
        return false;
    }
    pixels.assign(static_cast<std::size_t>(render::Renderer::kWidth) * render::Renderer::kHeight, 0);
    SDL_Rect area{int(r.origin.x), int(r.origin.y), render::Renderer::kWidth, render::Renderer::kHeight};
    return SDL_RenderReadPixels(impl_->sdlRenderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                render::Renderer::kWidth * 4) == 0;
}

const StageFit& SdlHost::stage() const {
    return impl_->stage;
}

bool SdlHost::resizeWindow(int width, int height) {
    if (!impl_->window) {
        return false;
    }
    SDL_SetWindowSize(impl_->window, width, height);
    return true;
}

namespace {
bool push(SDL_Event& e) {
    return SDL_PushEvent(&e) == 1;
}
} // namespace

bool SdlHost::pushMouseButton(int x, int y, bool down, int clicks, bool right) {
    SDL_WarpMouseInWindow(nullptr, x, y);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
    return push(e);
}

bool SdlHost::pushMouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return push(e);
}

bool SdlHost::pushWheel(int x, int y, int dy, int dx) {
    SDL_WarpMouseInWindow(nullptr, x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    e.wheel.preciseX = float(dx);
    e.wheel.preciseY = float(dy);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return push(e);
}

bool SdlHost::pushText(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text.c_str(), sizeof(e.text.text) - 1);
    return push(e);
}

bool SdlHost::pushEditing(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::strncpy(e.edit.text, text.c_str(), sizeof(e.edit.text) - 1);
    return push(e);
}

bool SdlHost::pushKey(int sdlKeycode, int modifiers) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sdlKeycode;
    e.key.keysym.mod = static_cast<Uint16>(modifiers);
    return push(e);
}

bool SdlHost::isFullScreen() const {
    return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool SdlHost::pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return push(e);
}

render::Renderer& SdlHost::renderer() {
    return impl_->renderer;
}

} // namespace host
