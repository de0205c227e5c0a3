/*
 * Reads a shown window's pixels back through FLTK and encodes them with libpng as 8-bit RGB
 * without interlacing. The pixels are read before the file is opened, so a failed read leaves an
 * existing file untouched.
 */
#include "screenshot.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <png.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

bool WriteWindowPng(Fl_Window* window, const std::string& path) {
    if (!window || !window->shown()) return false;
    window->make_current();
    const int width = window->w(), height = window->h();
    std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, width, height));
    if (!pixels) return false;

    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back here, so a failure in any later png call ends in
    // this cleanup and returns false.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed at three bytes a pixel: at width 100, row 2 starts at byte 600.
    for (int row = 0; row < height; ++row) png_write_row(png, pixels.get() + row * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing brings out a write error still held in the buffer, which the closer would ignore.
    return std::fflush(file.get()) == 0;
}
