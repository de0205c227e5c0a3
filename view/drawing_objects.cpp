#include "drawing_objects.h"

#include <FL/fl_draw.H>

#include "back_buffer.h"
#include "text_resources.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <memory>

namespace {

struct PenStyle {
    uint8_t r, g, b;
    bool dotted;
};
// Indexed by Pen; the null pen draws nothing and its entry is never used. Bar lines are darker
// than the grid's beat lines.
constexpr PenStyle kPens[] = {
    {0, 0, 0, false},       {255, 0, 0, false},     {0, 255, 0, false},     {0, 0, 0, true},
    {0, 0, 0, false},       {96, 96, 96, false},    {128, 128, 128, false}, {160, 160, 160, false},
    {192, 192, 192, false}, {224, 224, 224, false}, {32, 32, 32, false},
};
static_assert(sizeof kPens / sizeof kPens[0] == kPenBar + 1, "a style for every pen");
struct BrushColour {
    uint8_t r, g, b;
};
// Indexed by Brush up to the hollow brush; button face is the toolkit's background colour.
constexpr BrushColour kBrushes[] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}};

constexpr Fl_Font kViewFont = FL_HELVETICA_BOLD;
constexpr Fl_Font kSmallFont = FL_HELVETICA;
constexpr int kSmallFontSize = 10;
constexpr int kIconCount = kCategoryOther - kCategoryProgram + 1;
constexpr int kIconSize = 16;

struct DrawingObjects {
    int width = 0, height = 0;  // of the back buffer during a pass
    bool dotted = false;  // the line style now set, to spare a server request per outline
    int textAscent = 0;
    // Plain and selection-blended icons of the event categories.
    std::unique_ptr<Fl_RGB_Image> icons[kIconCount];
    std::unique_ptr<Fl_RGB_Image> selectedIcons[kIconCount];
};
DrawingObjects g_objects;

// The largest font size whose line height fits the 14-pixel text cell the layout was made for:
// a font's size names its em, which is smaller than its cell.
int ViewFontSize() {
    static int size = 0;
    if (size == 0) {
        for (size = kViewFontHeight; size > 1; --size) {
            fl_font(kViewFont, size);
            if (fl_height() <= kViewFontHeight) break;
        }
    }
    return size;
}

void SetPenStyle(bool dotted) {
    if (dotted == g_objects.dotted) return;
    fl_line_style(dotted ? FL_DOT : FL_SOLID, 0);
    g_objects.dotted = dotted;
}

// X coordinates are 16-bit; boxes far off the buffer are cut to just outside it, where their
// outline cannot show.
int ClampX(int x) { return std::clamp(x, -2, g_objects.width + 2); }
int ClampY(int y) { return std::clamp(y, -2, g_objects.height + 2); }

// The box cut to just beyond the drawing's edges; false when nothing of it is left.
bool ClampBox(ViewBox* box) {
    box->left = ClampX(box->left), box->right = ClampX(box->right);
    box->top = ClampY(box->top), box->bottom = ClampY(box->bottom);
    return box->right > box->left && box->bottom > box->top;
}

// Makes the brush's colour the one that fills; false for the hollow brush, which fills nothing.
bool UseBrush(Brush brush) {
    if (brush == kBrushHollow) return false;
    if (brush == kBrushButtonFace) {
        fl_color(FL_BACKGROUND_COLOR);
    } else {
        const BrushColour& c = kBrushes[brush];
        fl_color(c.r, c.g, c.b);
    }
    return true;
}

// Makes the pen the one that outlines; false for the null pen, which draws nothing.
bool UsePen(Pen pen) {
    if (pen == kPenNull) return false;
    const PenStyle& p = kPens[pen];
    fl_color(p.r, p.g, p.b);
    SetPenStyle(p.dotted);
    return true;
}

// An icon as an RGBA image of our own, plainly or blended half and half with the selection
// colour as a selected list image is drawn.
std::unique_ptr<Fl_RGB_Image> IconImage(const Fl_Image& png, bool selected) {
    const int w = png.w(), h = png.h(), d = png.d();
    if (png.count() < 1 || png.data()[0] == nullptr || d < 1) return nullptr;
    const auto* source = reinterpret_cast<const uint8_t*>(png.data()[0]);
    const int lineBytes = png.ld() ? png.ld() : w * d;
    uint8_t sr, sg, sb;
    Fl::get_color(FL_SELECTION_COLOR, sr, sg, sb);
    auto* pixels = new uint8_t[static_cast<size_t>(w) * h * 4];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = source + y * lineBytes + x * d;
            uint8_t rgb[3] = {s[0], d >= 3 ? s[1] : s[0], d >= 3 ? s[2] : s[0]};
            uint8_t alpha = d == 4 ? s[3] : d == 2 ? s[1] : 255;
            if (selected) {
                rgb[0] = static_cast<uint8_t>((rgb[0] + sr) / 2);
                rgb[1] = static_cast<uint8_t>((rgb[1] + sg) / 2);
                rgb[2] = static_cast<uint8_t>((rgb[2] + sb) / 2);
            }
            uint8_t* out = pixels + (static_cast<size_t>(y) * w + x) * 4;
            out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2], out[3] = alpha;
        }
    }
    auto image = std::make_unique<Fl_RGB_Image>(pixels, w, h, 4);
    image->alloc_array = 1;
    return image;
}

}  // namespace

void CreateDrawingObjects() {
    for (int i = 0; i < kIconCount; ++i) {
        g_objects.icons[i].reset();
        g_objects.selectedIcons[i].reset();
        const std::string& file = ButtonIconFile(kCategoryProgram + i);
        if (file.empty()) continue;
        Fl_PNG_Image png(DataFile(file).c_str());
        if (png.fail() || png.w() != kIconSize || png.h() != kIconSize) continue;
        g_objects.icons[i] = IconImage(png, false);
        g_objects.selectedIcons[i] = IconImage(png, true);
    }
}

void ReleaseDrawingObjects() {
    for (int i = 0; i < kIconCount; ++i) {
        g_objects.icons[i].reset();
        g_objects.selectedIcons[i].reset();
    }
    ReleaseBackBuffer();
}

void BeginBackBufferPass() {
    fl_line_style(FL_SOLID, 0);
    g_objects.dotted = false;
    g_objects.width = BackBufferWidth();
    g_objects.height = BackBufferHeight();
    fl_font(kViewFont, ViewFontSize());
    g_objects.textAscent = fl_height() - fl_descent();
}

void EndBackBufferPass() {
    fl_line_style(FL_SOLID, 0);
    g_objects.dotted = false;
}

void DrawBox(int left, int top, int right, int bottom, Pen pen, Brush brush) {
    ViewBox box{left, top, right, bottom};
    if (!ClampBox(&box)) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    // Without a pen the filled box is one pixel smaller, as the outline is missing.
    const int less = pen == kPenNull ? 1 : 0;
    if (UseBrush(brush)) fl_rectf(box.left, box.top, w - less, h - less);
    if (UsePen(pen)) fl_rect(box.left, box.top, w, h);
}

void DrawBoxes(const std::vector<ViewBox>& boxes, Pen pen, Brush brush) {
    // A box of two pixels or less across is all outline: with a solid pen it is one fill in the
    // pen's colour, the same pixels at half the requests.
    const bool solidPen = pen != kPenNull && !kPens[pen].dotted;
    const int less = pen == kPenNull ? 1 : 0;
    auto each = [&boxes, solidPen](bool thin, auto draw) {
        for (ViewBox box : boxes) {
            if (!ClampBox(&box)) continue;
            const int w = box.right - box.left, h = box.bottom - box.top;
            if ((solidPen && (w <= 2 || h <= 2)) == thin) draw(box.left, box.top, w, h);
        }
    };
    if (UseBrush(brush)) each(false, [less](int x, int y, int w, int h) { fl_rectf(x, y, w - less, h - less); });
    if (!UsePen(pen)) return;
    each(false, [](int x, int y, int w, int h) { fl_rect(x, y, w, h); });
    each(true, [](int x, int y, int w, int h) { fl_rectf(x, y, w, h); });
}

void DrawVerticalLine(int x, int top, int bottom, Pen pen) {
    if (pen == kPenNull || x < 0 || x >= g_objects.width) return;
    top = ClampY(top), bottom = ClampY(bottom);
    if (bottom <= top) return;
    const PenStyle& p = kPens[pen];
    fl_color(p.r, p.g, p.b);
    if (p.dotted) {
        SetPenStyle(true);
        fl_line(x, top, x, bottom - 1);
    } else {
        fl_rectf(x, top, 1, bottom - top);
    }
}

void DrawViewText(int x, int y, const std::string& text, uint32_t colour, bool centred, bool opaque) {
    if (text.empty()) return;
    const int width = static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())));
    if (centred) x -= width / 2;
    if (opaque) {
        fl_color(FL_WHITE);
        fl_rectf(x, y, width, kViewFontHeight);
    }
    fl_color(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
    fl_draw(text.c_str(), static_cast<int>(text.size()), x, y + g_objects.textAscent);
}

void DrawSmallViewText(int x, int y, const std::string& text, uint32_t colour) {
    if (text.empty()) return;
    fl_font(kSmallFont, kSmallFontSize);
    fl_color(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour));
    fl_draw(text.c_str(), static_cast<int>(text.size()), x, y + fl_height() - fl_descent());
    fl_font(kViewFont, ViewFontSize());
}

int ViewTextWidth(const std::string& text) {
    return static_cast<int>(fl_width(text.c_str(), static_cast<int>(text.size())));
}

int ViewTextAscent() { return g_objects.textAscent; }

void DrawEventIcon(int category, int x, int y, bool selected) {
    const int i = category - kCategoryProgram;
    if (i < 0 || i >= kIconCount) return;
    Fl_RGB_Image* image = selected ? g_objects.selectedIcons[i].get() : g_objects.icons[i].get();
    if (image && x > -kIconSize && x < g_objects.width) image->draw(x, y);
}

uint32_t BackBufferPixel(int x, int y) { return ReadBackBufferPixel(x, y); }
