#include "demo/src/PosterRoutes.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <mutex>

namespace demo {

namespace {

int sideParam(const Request& request, std::string_view name, int fallback) {
    const std::string text = request.param(name);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > PosterRoutes::kMaxSide) {
        return fallback;
    }
    return value;
}

std::string posterFor(const Request& request) {
    const std::string& name = request.captures.at(0);
    const std::string title = request.hasParam("title") ? request.param("title") : name;
    return PosterRoutes::posterPNG(name, title, sideParam(request, "w", PosterRoutes::kDefaultWidth),
                                   sideParam(request, "h", PosterRoutes::kDefaultHeight));
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string PosterRoutes::posterPNG(const std::string& name, const std::string& title, int width, int height) {
    static std::mutex drawing; // fontconfig and Pango's default font map are not for several threads at once
    std::lock_guard lock(drawing);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);

    const std::size_t hash = std::hash<std::string>{}(name);
    cairo_set_source_rgb(cr, 0.25 + (hash & 0xff) / 512.0, 0.25 + ((hash >> 8) & 0xff) / 512.0,
                         0.25 + ((hash >> 16) & 0xff) / 512.0);
    cairo_paint(cr);
    // The title sits across the middle: the pages put their stamps in the top corners and the episode badge in
    // the bottom right corner of a poster, where they would cover it. Without a title (pages that write their own
    // over the picture) there is no band either.
    // A banner (four times as wide as high or more) is shown low: its band and title take half its height.
    const bool banner = width >= 4 * height;
    if (!title.empty()) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_rectangle(cr, 0, height * (banner ? 0.25 : 0.38), width, height * (banner ? 0.5 : 0.24));
        cairo_fill(cr);
    }

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("WenQuanYi Micro Hei Bold");
    const int size = banner ? height / 3 : std::min(width, height) / 10;
    pango_font_description_set_absolute_size(font, std::max(10, size) * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_layout_set_width(layout, (width - 8) * PANGO_SCALE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    pango_layout_set_text(layout, title.c_str(), -1);
    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 4, height * 0.5 - textHeight / 2.0);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);

    std::string png;
    cairo_destroy(cr);
    if (cairo_surface_write_to_png_stream(surface, appendTo, &png) != CAIRO_STATUS_SUCCESS) {
        png.clear();
    }
    cairo_surface_destroy(surface);
    return png;
}

void PosterRoutes::install(DemoService& service) {
    service.addRoute("GET", "/posters/([^/]+)\\.png", [](const Request& request, Response& response) {
        response.body = posterFor(request);
        if (response.body.empty()) {
            response.setJSON(R"({"error":"drawing failed"})", 500);
            return;
        }
        response.contentType = "image/png";
    });
    service.addRoute("GET", "/posters/broken/([^/]+)\\.png", [](const Request& request, Response& response) {
        std::string png = posterFor(request);
        response.body = png.substr(0, png.size() / 2);
        response.contentType = "image/png";
    });
    service.addRoute("GET", "/posters/page/([^/]+)\\.png", [](const Request&, Response& response) {
        response.body =
            "<!DOCTYPE html><html><head><title>出错了</title></head><body><h1>页面不存在</h1></body></html>";
        response.contentType = "text/html; charset=utf-8";
    });
    service.addRoute("GET", "/posters/empty/([^/]+)\\.png",
                     [](const Request&, Response& response) { response.contentType = "image/png"; });
}

} // namespace demo
