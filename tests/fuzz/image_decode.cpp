// Pictures from the service: PNG or JPEG bytes decode to an image within the pixel budget, or to none.
#include "platform/uikit/Image.h"

#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = ui::Image::imageWithData(std::span<const std::uint8_t>(data, size));
    if (image) {
        auto pixels = std::uint64_t(image->pixelWidth()) * std::uint64_t(image->pixelHeight());
        if (image->pixelWidth() <= 0 || image->pixelHeight() <= 0 || pixels > ui::Image::kMaxDecodedPixels) {
            std::abort(); // a decoded picture is never empty nor over the budget
        }
        (void)image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1);
    }
    return 0;
}
