/*
 * Serves drawn boot pictures and lets a caller decide what the launch requests are answered. The
 * pictures share one path: drawn() paints a surface from the name and hands it to a PNG or JPEG
 * encoder. For the module requests, LaunchAnswers keeps a table of ready texts by module number;
 * its handler looks there first and otherwise lets answerModuleRequest build the ordinary answer.
 * installPreviewLength takes the ordinary configuration answer instead and rewrites one value in
 * it. Both wrap a changed body with envelope(), so the header's digest fits the body sent.
 */
#include "demo/src/BootRoutes.h"

#include "demo/src/DemoAnswers.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/JSONSerialization.h"

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <vector>

namespace demo {

namespace {

std::mutex gDrawing; // Pango's font map is not to be used from several threads at once

// Cairo calls this repeatedly with pieces of the PNG; `closure` is the std::string that collects
// them in order.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// `y` is the top edge of the text, not its baseline.
void drawText(cairo_t* cr, const std::string& text, int pixels, double y) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei Bold");
    pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    // Pango counts in units of 1/PANGO_SCALE pixel. Being 80 pixels narrower than the picture and
    // starting at x 40, the layout leaves equal margins, and a long name wraps within them.
    pango_layout_set_width(layout, (BootRoutes::kWidth - 80) * PANGO_SCALE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, text.c_str(), -1);
    cairo_move_to(cr, 40, y);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

// Draws the picture and hands the surface to `encode` (under the drawing lock).
template <class Encode> std::string drawn(const std::string& name, Encode encode) {
    std::lock_guard lock(gDrawing);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, BootRoutes::kWidth, BootRoutes::kHeight);
    cairo_t* cr = cairo_create(surface);
    // An FNV-1a hash of the name picks the upper colour, so a name gets the same picture every
    // time and different names can usually be told apart.
    unsigned hash = 2166136261u;
    for (unsigned char c : name) {
        hash = (hash ^ c) * 16777619u;
    }
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, BootRoutes::kHeight);
    // Each colour takes one byte of the hash. A byte adds at most 255 / 600 = 0.425, so red and
    // green stay between 0.15 and 0.575 and blue between 0.2 and 0.625, which keeps the white text
    // readable.
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.15 + (hash & 0xff) / 600.0, 0.15 + ((hash >> 8) & 0xff) / 600.0,
                                     0.2 + ((hash >> 16) & 0xff) / 600.0);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.05, 0.05, 0.08);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgb(cr, 1, 1, 1);
    drawText(cr, "悦映视频", 96, 230);
    drawText(cr, "开机画面 · " + name, 40, 380);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    drawText(cr, "最全高清影视剧，尽在悦映", 28, 470);
    cairo_destroy(cr);
    // Cairo may still hold back drawing; the flush completes it before jpegOf reads the pixels
    // directly.
    cairo_surface_flush(surface);
    // The surface is destroyed right after this call, so `encode` has to return its own copy of
    // the bytes and keep no pointer into the surface.
    std::string bytes = encode(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

std::string jpegOf(cairo_surface_t* surface) {
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer and size 0, libjpeg allocates the output itself with malloc and enlarges
    // it as needed; it is therefore released with std::free below.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set before; the quality comes after, as
    // the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        // Rows are found by the stride, which is in bytes and may include padding. libjpeg
        // advances next_scanline with each row written, which ends the loop.
        const auto* source = reinterpret_cast<const uint32_t*>(pixels + info.next_scanline * stride);
        for (int x = 0; x < width; ++x) {
            // An RGB24 pixel is a 32-bit word in native byte order with red in bits 16 to 23, so
            // shifting works on any byte order: 0x00336699 gives 0x33, 0x66, 0x99.
            row[x * 3] = (source[x] >> 16) & 0xff;
            row[x * 3 + 1] = (source[x] >> 8) & 0xff;
            row[x * 3 + 2] = source[x] & 0xff;
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing writes out the remaining data and sets the final `buffer` and `size`, so both are
    // read only after it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

void answerPicture(Response& response, std::string bytes, const char* type) {
    response.contentType = type;
    response.body = std::move(bytes);
}

// The body is inserted as the very text that was hashed, so "markid" is the MD5 of exactly the
// bytes sent. It is not parsed here; the caller must pass valid JSON.
std::string envelope(const std::string& status, const std::string& bodyJSON) {
    auto header =
        ns::JSONSerialization::write(ns::Value::dictionaryOf({{"status", status}, {"markid", ns::md5Hex(bodyJSON)}}));
    return "{\"header\":" + header.value_or("{}") + ",\"body\":" + bodyJSON + "}";
}

struct Variant {
    const char* name;
    const char* body;
};

// The J delimiter is needed: config-full contains "(null)", whose closing bracket and quote would
// end a plain raw string. Some entries differ only in a value's type, as audit-yes with the text
// "1" and audit-number with the number 1.
constexpr Variant kVariants[] = {
    {"config-full", R"J({"apiinfo": {"apistatus": "1"}, "freetime": {"time": "600"}, "tm": 1700000000,
        "logoinfo": {"status": "1", "padicon": "http://127.0.0.1/logo.png", "padurl": ""},
        "exchange": [{"key": "other", "val": "0"}, {"key": "channel", "val": "1"}],
        "adinfo": {"val": "1"}, "shake": {"status": "1"}, "adpininfo": {"val": "1"}, "jpush": {"status": "1"},
        "defaultbr": {"play": {"zaze": {"normal": 1000, "low_zh": "极速", "normal_zh": "标清", "high_zh": "蓝光"}},
                      "download": {"zaze": {"normal": "1300", "low_zh": " ", "normal_zh": "(null)"}}}})J"},
    {"config-sparse", R"J({"apiinfo": {"apistatus": "9"}, "freetime": {}, "adinfo": {"val": "0"},
        "shake": {"status": 0}, "adpininfo": {}, "exchange": "channel"})J"},
    {"config-test-api",
     R"J({"apiinfo": {"apistatus": "2", "host": "http://203.0.113.9/android/"}, "tm": 1700000000})J"},
    {"config-unknown-rates", R"J({"tm": 1700000000, "defaultbr": {"play": {"zaze": {"normal": 800}},
        "download": {"zaze": {"normal": 350}}}})J"},
    {"audit-yes", R"J({"result": "1"})J"},
    {"audit-number", R"J({"result": 1})J"},
    {"audit-no", R"J({"result": "0"})J"},
    {"upgrade-none", R"J({"upgrade": {"upgrade": "2", "uptype": "1", "url": "http://127.0.0.1/new.html",
        "msg": "无", "title": "无"}})J"},
    {"upgrade-offer", R"J({"upgrade": {"upgrade": "1", "uptype": "0", "url": "http://127.0.0.1/new.html",
        "msg": "发现新版本（V3.9），建议立即升级", "title": "版本更新"}})J"},
    {"upgrade-force", R"J({"upgrade": {"upgrade": 1, "uptype": 1, "url": "http://127.0.0.1/new.html",
        "msg": "此版本已停止服务，请立即更新", "title": "重要更新"}})J"},
    {"upgrade-no-url", R"J({"upgrade": {"upgrade": "1", "msg": "发现新版本", "title": "版本更新"}})J"},
    {"alerts-table", R"J({"1201": {"title": "网络不给力", "message": "网络连接异常，请稍后再试"},
        "2002": {"title": "", "message": "该内容需要在浏览器中查看"},
        "702": {"message": "分享内容不能超过%d个字（%@）%n%s"},
        "1502": {"title": "登录", "message": "   "}})J"},
};

} // namespace

std::string BootRoutes::bootPNG(const std::string& name) {
    return drawn(name, [](cairo_surface_t* surface) {
        std::string png;
        // A failed write may leave part of a PNG behind; clearing it makes failure show as an
        // empty string.
        if (cairo_surface_write_to_png_stream(surface, appendTo, &png) != CAIRO_STATUS_SUCCESS) {
            png.clear();
        }
        return png;
    });
}

std::string BootRoutes::bootJPEG(const std::string& name) {
    return drawn(name, jpegOf);
}

// Gives the body without an envelope, in the form LaunchAnswers::setBody takes; an unknown name
// gives an empty object.
std::string BootRoutes::variantBody(const std::string& name) {
    for (const auto& v : kVariants) {
        if (name == v.name) {
            return v.body;
        }
    }
    return "{}";
}

void BootRoutes::install(DemoService& service) {
    service.addRoute("GET", R"(/boot/([^/]+)\.png)", [](const Request& request, Response& response) {
        answerPicture(response, bootPNG(request.captures.at(0)), "image/png");
    });
    // The name may not contain a slash, so this pattern does not catch the /boot/broken/
    // addresses.
    service.addRoute("GET", R"(/boot/([^/]+)\.jpg)", [](const Request& request, Response& response) {
        answerPicture(response, bootJPEG(request.captures.at(0)), "image/jpeg");
    });
    service.addRoute("GET", R"(/boot/broken/([^/]+)\.jpg)", [](const Request& request, Response& response) {
        // Half of a real JPEG: the start is intact, but the picture data breaks off.
        const std::string jpeg = bootJPEG(request.captures.at(0));
        answerPicture(response, jpeg.substr(0, jpeg.size() / 2), "image/jpeg");
    });
    service.addRoute("GET", R"(/boot/text/([^/]+)\.png)", [](const Request&, Response& response) {
        // Plain text under a picture type, for a download that succeeds but cannot be decoded.
        answerPicture(response, "开机画面暂不可用", "image/png");
    });
}

void BootRoutes::installPreviewLength(DemoService& service, int seconds) {
    const DemoService* owner = &service; // the routes live and die with the service
    service.addRoute("*", R"(/android/(dynamic\.php|.+\.mindex\.html))",
                     [owner, seconds](const Request& request, Response& response) {
                         // The osversion test tells the configuration request from the upgrade
                         // check, which asks the same endpoint without it and is passed on.
                         if (requestField(request, "mod") != "minfo" || requestField(request, "ctl") != "apistatus" ||
                             requestField(request, "act") != "index" || !request.hasParam("osversion")) {
                             response.passOn = true;
                             return;
                         }
                         // The resolver is fixed to 58 because the test above has already settled
                         // the module; the ordinary answer is then changed in place.
                         answerModuleRequest(
                             *owner, [](const std::string&) { return 58; }, request, response);
                         auto answer = ns::JSONSerialization::parse(response.body);
                         if (!answer || response.status != 200) {
                             return;
                         }
                         ns::Value body = answer->value("body");
                         ns::Value freetime = body.value("freetime");
                         freetime.set("time", std::to_string(seconds));
                         body.set("freetime", freetime);
                         // A new envelope is needed because the body has changed: only the status
                         // is carried over from the old header, and the digest is computed again.
                         response.setJSON(envelope(answer->value("header").text("status"),
                                                   ns::JSONSerialization::write(body).value_or("{}")));
                     });
}

// Looks up a set answer for the handler. The lock is held until the text has been handed to the
// response, so a setRaw on another thread cannot change it meanwhile; false means that none is
// set.
struct LaunchAnswersRoute {
    static bool answer(LaunchAnswers& answers, int module, Response& response) {
        std::lock_guard lock(answers.mutex_);
        auto it = answers.answers_.find(module);
        if (it == answers.answers_.end()) {
            return false;
        }
        response.setJSON(it->second);
        return true;
    }
};

std::shared_ptr<LaunchAnswers> LaunchAnswers::install(DemoService& service, ModuleResolver resolver,
                                                      const std::string& apiPrefix) {
    auto answers = std::make_shared<LaunchAnswers>();
    const DemoService* owner = &service; // the routes live and die with the service
    // The upgrade check (64) asks the configuration's endpoint (58) without the configuration's values.
    resolver = [base = std::move(resolver)](const std::string& url) {
        // Without a base resolver the module is 0. An address resolved to 58 becomes 64 when it
        // lacks "osversion="; other numbers stay as they are.
        const int module = base ? base(url) : 0;
        return module == 58 && url.find("osversion=") == std::string::npos ? 64 : module;
    };
    // The handler is copied into both routes, and the copies share one table through `answers`, so
    // answers set later apply to either form of address.
    Handler handler = [owner, answers, resolver = std::move(resolver)](const Request& request, Response& response) {
        if (!LaunchAnswersRoute::answer(*answers, moduleOfRequest(*owner, resolver, request), response)) {
            answerModuleRequest(*owner, resolver, request, response);
        }
    };
    std::string prefix;
    // The prefix becomes part of a regular expression, so its special characters are escaped:
    // "/v3.9/" turns into "/v3\.9/", whose dot matches only a dot.
    for (char c : apiPrefix) {
        if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) {
            prefix += '\\';
        }
        prefix += c;
    }
    service.addRoute("*", prefix + R"(dynamic\.php)", handler);
    service.addRoute("*", prefix + R"(.+\.mindex\.html)", handler);
    return answers;
}

void LaunchAnswers::setBody(int module, const std::string& bodyJSON, const std::string& status) {
    setRaw(module, envelope(status, bodyJSON));
}

// The text is kept as given, without an envelope, and replaces an earlier one for the module;
// malformed answers can be set this way.
void LaunchAnswers::setRaw(int module, const std::string& text) {
    std::lock_guard lock(mutex_);
    answers_[module] = text;
}

// The module goes back to its ordinary answer; clearing one that was not set does nothing.
void LaunchAnswers::clear(int module) {
    std::lock_guard lock(mutex_);
    answers_.erase(module);
}

} // namespace demo
