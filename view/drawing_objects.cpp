#include "drawing_objects.h"

#include <FL/fl_draw.H>

#include "appearance.h"
#include "back_buffer.h"
#include "text_resources.h"
#include "view.h"

#include <FL/Fl.H>
#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct PenStyle {
    uint8_t r, g, b;
    bool dotted;
};
struct BrushColour {
    uint8_t r, g, b;
};
// The view's colours in a theme. Pens are indexed by Pen (the null pen draws nothing and its
// entry is never used), brushes by Brush up to the hollow brush; button face is the toolkit's
// background colour, which the theme sets too. Bar lines stand out more than the grid's beat lines.
struct ViewPalette {
    PenStyle pens[kPenBar + 1];
    BrushColour brushes[kBrushHollow];
    ViewColours colours;
};
constexpr ViewPalette kPalettes[] = {
    // Light: black outlines and text on white.
    {{{0, 0, 0, false}, {255, 0, 0, false}, {0, 255, 0, false}, {0, 0, 0, true}, {0, 0, 0, false},
      {96, 96, 96, false}, {128, 128, 128, false}, {160, 160, 160, false}, {192, 192, 192, false},
      {224, 224, 224, false}, {32, 32, 32, false}},
     {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {255, 255, 255}},
     {0x000000, 0xFFFFFF, 0xF4F4F4, 0x000000, 0xF4F4F4, 0xFFFFFF, 0}},
    // Dark: grey outlines and light text on near black; notes keep their red and blue.
    {{{150, 150, 154, false}, {255, 80, 80, false}, {0, 220, 0, false}, {220, 220, 220, true}, {0, 0, 0, false},
      {108, 108, 114, false}, {90, 90, 96, false}, {76, 76, 82, false}, {64, 64, 70, false},
      {54, 54, 60, false}, {176, 176, 182, false}},
     {{230, 60, 60}, {70, 130, 235}, {12, 12, 14}, {34, 35, 38}},
     {0xE0E0E0, 0x222326, 0x2A2B2F, 0xE0E0E0, 0x2A2B2F, 0x222326, 45}},
};
static_assert(sizeof kPalettes / sizeof kPalettes[0] == kThemeDark + 1, "a palette for every theme");

const ViewPalette& Palette() { return kPalettes[CurrentTheme()]; }

constexpr Fl_Font kViewFont = FL_HELVETICA_BOLD;
constexpr Fl_Font kSmallFont = FL_HELVETICA;
constexpr int kSmallFontSize = 10;  // at a UI scale of 100 %
constexpr int kIconCount = kCategoryOther - kCategoryProgram + 1;

struct DrawingObjects {
    int width = 0, height = 0;  // of the back buffer during a pass
    bool dotted = false;  // the line style now set, to spare a server request per outline
    int textAscent = 0;
    int iconPixels = 0;  // of the icons loaded, drawn for the UI scale
    // Plain and selection-blended icons of the event categories.
    std::unique_ptr<Fl_RGB_Image> icons[kIconCount];
    std::unique_ptr<Fl_RGB_Image> selectedIcons[kIconCount];
};
DrawingObjects g_objects;

// The largest font size whose line height fits the text cell the layout was made for (14 pixels
// at 100 %): a font's size names its em, which is smaller than its cell.
int ViewFontSize() {
    static int cell = 0, size = 0;
    if (cell != ViewTextCellHeight()) {
        cell = ViewTextCellHeight();
        for (size = cell; size > 1; --size) {
            fl_font(kViewFont, size);
            if (fl_height() <= cell) break;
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

int TruncY(double y) { return ClampY(static_cast<int>(std::clamp(y, -1e6, 1e6))); }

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
        const BrushColour& c = Palette().brushes[brush];
        fl_color(c.r, c.g, c.b);
    }
    return true;
}

// Makes the pen the one that outlines; false for the null pen, which draws nothing.
bool UsePen(Pen pen) {
    if (pen == kPenNull) return false;
    const PenStyle& p = Palette().pens[pen];
    fl_color(p.r, p.g, p.b);
    SetPenStyle(p.dotted);
    return true;
}

// Text in `colour` as the theme shows it: black in the theme's text colour, other colours
// lightened as far as the theme asks.
void UseTextColour(uint32_t colour) {
    const ViewColours& theme = Palette().colours;
    const int lift = colour == kTextBlack ? 0 : theme.textLiftPercent;
    if (colour == kTextBlack) colour = theme.text;
    const auto shown = [colour, lift](int shift) {
        const int channel = static_cast<int>(colour >> shift & 0xFF);
        return static_cast<uint8_t>(channel + (255 - channel) * lift / 100);
    };
    fl_color(shown(16), shown(8), shown(0));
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
    g_objects.iconPixels = IconPixels();
    for (int i = 0; i < kIconCount; ++i) {
        g_objects.icons[i].reset();
        g_objects.selectedIcons[i].reset();
        const std::string& file = ButtonIconFile(kCategoryProgram + i);
        if (file.empty()) continue;
        Fl_PNG_Image png(DataFile(ScaledIconFile(file)).c_str());
        if (png.fail() || png.w() != IconPixels() || png.h() != IconPixels()) continue;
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
    const bool solidPen = pen != kPenNull && !Palette().pens[pen].dotted;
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

void DrawLinesThrough(const std::vector<ViewPoint>& points, ViewBox clip, Pen pen) {
    if (points.size() < 2 || !ClampBox(&clip) || !UsePen(pen)) return;
    fl_push_clip(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    for (size_t k = 1; k < points.size(); ++k) {
        // Each piece cut to the clip's columns first: coordinates far outside do not fit the
        // window system's 16 bits.
        ViewPoint a = points[k - 1], b = points[k];
        if (a.x > b.x) std::swap(a, b);
        if (b.x < clip.left || a.x >= clip.right) continue;
        auto yAt = [&a, &b](int x) {
            return b.x == a.x ? a.y : TruncY(a.y + (b.y - a.y) * (static_cast<double>(x) - a.x) / (b.x - a.x));
        };
        const int left = std::max(a.x, clip.left), right = std::min(b.x, clip.right);
        fl_line(left, yAt(left), right, yAt(right));
    }
    fl_pop_clip();
}

void DrawVerticalLine(int x, int top, int bottom, Pen pen) {
    if (pen == kPenNull || x < 0 || x >= g_objects.width) return;
    top = ClampY(top), bottom = ClampY(bottom);
    if (bottom <= top) return;
    const PenStyle& p = Palette().pens[pen];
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
        UseBrush(kBrushWhite);
        fl_rectf(x, y, width, ViewTextCellHeight());
    }
    UseTextColour(colour);
    fl_draw(text.c_str(), static_cast<int>(text.size()), x, y + g_objects.textAscent);
}

void DrawSmallViewText(int x, int y, const std::string& text, uint32_t colour) {
    if (text.empty()) return;
    fl_font(kSmallFont, Scaled(kSmallFontSize));
    UseTextColour(colour);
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
    if (image && x > -g_objects.iconPixels && x < g_objects.width) image->draw(x, y);
}

const ViewColours& ThemeColours() { return Palette().colours; }

int ViewTextCellHeight() { return Scaled(kViewFontHeight); }

uint32_t BackBufferPixel(int x, int y) { return ReadBackBufferPixel(x, y); }
