/*
 * Keeps one off-screen image and its size in `g_buffer`. RebuildBackBuffer has to run before the
 * rest has an effect: without an image, drawing and copying do nothing and pixels read as 0.
 */
#include "back_buffer.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace {

struct BackBuffer {
    Fl_Offscreen image = 0;
    int width = 0, height = 0;
};
BackBuffer g_buffer;

// As large as the largest screen, so that the window fits on any of them.
void LargestScreen(int& width, int& height) {
    // Width and height are maximised separately: screens of 1920x1080 and 1080x1920 give
    // 1920x1920.
    width = height = 0;
    for (int screen = 0; screen < Fl::screen_count(); ++screen) {
        int x, y, w, h;
        Fl::screen_xywh(x, y, w, h, screen);
        width = std::max(width, w);
        height = std::max(height, h);
    }
}

}  // namespace

bool BackBufferReady() { return g_buffer.image != 0; }

bool BackBufferFitsScreens() {
    fl_open_display();
    int w, h;
    LargestScreen(w, h);
    // Compares for equality, so a buffer that has become too large does not fit either.
    return g_buffer.image != 0 && w == g_buffer.width && h == g_buffer.height;
}

int BackBufferWidth() { return g_buffer.width; }
int BackBufferHeight() { return g_buffer.height; }

void RebuildBackBuffer() {
    fl_open_display();
    // Frees the old image first, so that two screen-sized ones never exist together.
    ReleaseBackBuffer();
    int w, h;
    LargestScreen(w, h);
    g_buffer.image = fl_create_offscreen(w, h);
    g_buffer.width = w;
    g_buffer.height = h;
}

void ReleaseBackBuffer() {
    if (g_buffer.image) fl_delete_offscreen(g_buffer.image);
    // Clears the handle and the size, so a second release does nothing.
    g_buffer = BackBuffer();
}

void DrawIntoBackBuffer(void (*draw)(void* context), void* context) {
    if (!g_buffer.image) return;
    fl_begin_offscreen(g_buffer.image);
    draw(context);
    fl_end_offscreen();
}

void CopyWithinBackBuffer(int x, int y, int width, int height, int toX, int toY) {
    if (g_buffer.image && width > 0 && height > 0) fl_copy_offscreen(toX, toY, width, height, g_buffer.image, x, y);
}

void CopyBackBufferRect(int x, int y, int width, int height) {
    if (g_buffer.image && width > 0 && height > 0) fl_copy_offscreen(x, y, width, height, g_buffer.image, x, y);
}

uint32_t ReadBackBufferPixel(int x, int y) {
    // Checked before reading, as the image has no pixels there.
    if (!g_buffer.image || x < 0 || y < 0 || x >= g_buffer.width || y >= g_buffer.height) return 0;
    uint8_t rgb[3] = {0, 0, 0};
    fl_begin_offscreen(g_buffer.image);
    fl_read_image(rgb, x, y, 1, 1);
    fl_end_offscreen();
    // Red goes highest: 255, 128, 0 become 0xFF8000.
    return uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
}
