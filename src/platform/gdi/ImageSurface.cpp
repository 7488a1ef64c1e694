/*
 * Makes blank image surfaces, leaving small ones to cairo and laying large ones over PixelMemory
 * tied to the surface's user data. When the large way fails for want of memory or user data,
 * cairo's own allocation is tried instead.
 */
#include "platform/gdi/ImageSurface.h"

#include <cstring>
#include <memory>

#include "platform/base/LargeBlock.h"
#include "platform/base/PixelMemory.h"

namespace platform::gdi {
namespace {

// Frees the pixel memory a surface was made over, with its last reference.
const cairo_user_data_key_t kPixelMemoryKey{};

void FreePixelMemory(void* memory) {
    delete static_cast<PixelMemory*>(memory);
}

}  // namespace

cairo_surface_t* CreateImageSurface(cairo_format_t format, int width, int height) {
    const int stride = cairo_format_stride_for_width(format, width);
    // Checked before the casts: cairo gives a stride of -1 for a width it cannot hold, which as a
    // size_t would read as huge.
    if (stride <= 0 || height <= 0 ||
        static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) < kLargeBlockBytes) {
        return cairo_image_surface_create(format, width, height);
    }
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    auto memory = std::make_unique<PixelMemory>(bytes);
    if (!*memory) {
        return cairo_image_surface_create(format, width, height);
    }
    std::memset(memory->Data(), 0, bytes);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(memory->Data(), format, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        return surface;
    }
    if (cairo_surface_set_user_data(surface, &kPixelMemoryKey, memory.get(), FreePixelMemory) !=
        CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return cairo_image_surface_create(format, width, height);
    }
    // The surface owns the pixels from here and FreePixelMemory deletes them; until this point
    // each early return frees them through `memory`.
    memory.release();
    return surface;
}

}  // namespace platform::gdi
