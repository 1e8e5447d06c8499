#include "platform/host/SdlHost.h"

#include <SDL.h>

#include <cstring>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Event.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/TextView.h"
#include "platform/uikit/View.h"
#include "platform/uikit/Window.h"

namespace host {

struct SdlHost::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    SDL_Texture* texture = nullptr;
    render::Renderer renderer;
    bool open = false;
    bool mouseDown = false;
    bool closed = false;
    const ui::View* root = nullptr; // identity of the tree given to the renderer

    ~Impl() {
        if (texture)
            SDL_DestroyTexture(texture);
        if (sdlRenderer)
            SDL_DestroyRenderer(sdlRenderer);
        if (window)
            SDL_DestroyWindow(window);
        if (open)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::shared_ptr<ui::Window> keyWindow() const { return ui::Window::keyWindow(); }

    void touch(ui::TouchPhase phase, int finger, double x, double y) {
        auto w = keyWindow();
        if (!w)
            return;
        ui::dispatchTouch(w, finger, phase, w->pointFromPresentation({x, y}));
    }

    void wheel(int x, int y, double dx, double dy) {
        auto w = keyWindow();
        if (!w)
            return;
        auto hit = w->hitTest(w->pointFromPresentation({double(x), double(y)}), nullptr);
        for (auto v = hit; v; v = v->superview()) {
            if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v)) {
                ui::Point o = sv->contentOffset();
                ui::Size cs = sv->contentSize();
                ui::Rect b = sv->bounds();
                o.x = std::clamp(o.x - dx * 40, 0.0, std::max(0.0, cs.width - b.size.width));
                o.y = std::clamp(o.y - dy * 40, 0.0, std::max(0.0, cs.height - b.size.height));
                sv->setContentOffset(o);
                return;
            }
        }
    }

    static void marked(const std::string& text) {
        auto* r = ui::Responder::currentFirstResponder();
        if (auto* f = dynamic_cast<ui::TextField*>(r))
            f->setMarkedText(text);
        else if (auto* t = dynamic_cast<ui::TextView*>(r))
            t->setMarkedText(text);
    }

    void handle(const SDL_Event& e) {
        auto app = ui::Application::shared();
        switch (e.type) {
        case SDL_QUIT:
            closed = true;
            if (app)
                app->terminate();
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown = true;
            touch(ui::TouchPhase::Began, 0, e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                touch(ui::TouchPhase::Moved, 0, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            if (!mouseDown || e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;
            mouseDown = false;
            touch(ui::TouchPhase::Ended, 0, e.button.x, e.button.y);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto phase = e.type == SDL_FINGERDOWN ? ui::TouchPhase::Began
                         : e.type == SDL_FINGERUP ? ui::TouchPhase::Ended
                                                  : ui::TouchPhase::Moved;
            touch(phase, 1 + static_cast<int>(e.tfinger.fingerId % 1000), e.tfinger.x * render::Renderer::kWidth,
                  e.tfinger.y * render::Renderer::kHeight);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            wheel(mx, my, e.wheel.x, e.wheel.y);
            break;
        }
        case SDL_TEXTINPUT:
            marked("");
            ui::sendText(e.text.text);
            break;
        case SDL_TEXTEDITING:
            marked(e.edit.text);
            break;
        case SDL_KEYDOWN: {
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
            default:
                known = false;
                key = ui::Key::Escape;
                break;
            }
            if (known)
                ui::sendKey(key);
            break;
        }
        case SDL_WINDOWEVENT:
            if (!app)
                break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_RESTORED:
                app->becomeActive();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (auto w = keyWindow())
                    ui::cancelAllTouches(w);
                mouseDown = false;
                app->resignActive();
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                app->enterBackground();
                break;
            case SDL_WINDOWEVENT_EXPOSED:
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

    bool present(bool force) {
        if (!open)
            return false;
        if (auto w = keyWindow(); w && w.get() != root) {
            root = w.get();
            renderer.setRoot(w);
        }
        bool drew = renderer.renderIfNeeded();
        if (!drew && !force)
            return false;
        if (!drew)
            renderer.render();
        SDL_UpdateTexture(texture, nullptr, renderer.pixels(), renderer.stride());
        SDL_RenderClear(sdlRenderer);
        SDL_RenderCopy(sdlRenderer, texture, nullptr, nullptr);
        SDL_RenderPresent(sdlRenderer);
        return true;
    }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() = default;

bool SdlHost::open(std::string* error) {
    if (impl_->open)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    impl_->open = true;
    impl_->window = SDL_CreateWindow("qiro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, render::Renderer::kWidth,
                                     render::Renderer::kHeight, SDL_WINDOW_SHOWN);
    if (impl_->window)
        impl_->sdlRenderer = SDL_CreateRenderer(impl_->window, -1, 0);
    if (impl_->window && !impl_->sdlRenderer)
        impl_->sdlRenderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (impl_->sdlRenderer)
        impl_->texture = SDL_CreateTexture(impl_->sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           render::Renderer::kWidth, render::Renderer::kHeight);
    if (!impl_->texture) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

bool SdlHost::pumpEvents() {
    SDL_Event e;
    while (impl_->open && SDL_PollEvent(&e))
        impl_->handle(e);
    return !impl_->closed;
}

bool SdlHost::present(bool force) {
    return impl_->present(force);
}

int SdlHost::run() {
    if (!impl_->open && !open())
        return 1;
    auto& loop = ns::RunLoop::main();
    impl_->present(true);
    while (!impl_->closed) {
        SDL_Event e;
        // Wakes on input; otherwise often enough for timers, posted work and animations.
        if (SDL_WaitEventTimeout(&e, 10))
            impl_->handle(e);
        pumpEvents();
        loop.runUntilIdle();
        impl_->present(ui::View::runningAnimationCount() > 0);
    }
    return 0;
}

bool SdlHost::readBack(std::vector<std::uint32_t>& pixels) {
    if (!impl_->open)
        return false;
    pixels.assign(static_cast<std::size_t>(render::Renderer::kWidth) * render::Renderer::kHeight, 0);
    return SDL_RenderReadPixels(impl_->sdlRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                render::Renderer::kWidth * 4) == 0;
}

namespace {
bool push(SDL_Event& e) {
    return SDL_PushEvent(&e) == 1;
}
} // namespace

bool SdlHost::pushMouseButton(int x, int y, bool down, int clicks) {
    SDL_WarpMouseInWindow(nullptr, x, y);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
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

bool SdlHost::pushWheel(int x, int y, int dy) {
    SDL_WarpMouseInWindow(nullptr, x, y);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = dy;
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

bool SdlHost::pushKey(int sdlKeycode) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sdlKeycode;
    return push(e);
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
