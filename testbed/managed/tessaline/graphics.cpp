// Graphics of the drawing interop assembly: a Graphics made from an image
// draws on its pixels (raster.hpp), keeps its world transform and its clip,
// answers what is visible from its surface and its clip, and answers what
// the library's surface always answers (96 dpi, page scale 1). Pens
// and brushes keep what they are made of, so that they give their colours.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core.hpp"
#include "drawing_records.hpp"
#include "generic_control.h"
#include "geometry.hpp"
#include "helper_types.hpp"
#include "pictures.hpp"
#include "raster.hpp"
#include "stubs.hpp"

namespace {

using tbgeo::Affine;
using tbgeo::Figure;
using tbgeo::PointF;
using tbgeo::RectF;
using tbgeo::point_of;
using tbgeo::rect_of;
using tbgeo::kPi;
using tbgeo::kPointFRow;
using tbgeo::kPointRow;
using tbgeo::kRectFRow;
using tbgeo::kRectRow;
using Polygons = std::vector<std::vector<PointF>>;

// Graphics, Pen and the two brushes below go by two names each: the longer one, ending in Type,
// keys the override table and is handed to every Call made for that type, while the managed name
// is what tb_object_new is given and what paint_of_brush compares a brush's type with. Both are
// plain char arrays, so a mix-up still compiles.
const char kGraphicsType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Graphics_8D427901";
const char kGraphics[] = "System.Drawing.Graphics";
const char kMatrix[] = "System.Drawing.Drawing2D.Matrix";
const char kPenType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_Pen_337548DB";
const char kPen[] = "System.Drawing.Pen";
const char kHatchType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_HatchBru_888F80B8";
const char kHatch[] = "System.Drawing.Drawing2D.HatchBrush";
const char kGradientType[] = "WrpNs_System.WrpNs_Drawing.WrpNs_Drawing2D.WrpCs_LinearGr_F54A4120";
const char kGradient[] = "System.Drawing.Drawing2D.LinearGradientBrush";
// The row of a Color array. gradient() creates "LinearColors" with it and gradient_colours() reads
// the array back with it, so the two must go on using the same row.
const char kColorRow[] = "ADFCB9C9";
constexpr int64_t kSourceCopy = 1;  // CompositingMode.SourceCopy

// An argument to draw with: a live object. A null one is refused with the
// library's ArgumentNullException naming the parameter, a disposed one
// with its ObjectDisposedException.
bool require_argument(void* object, const char* parameter) {
    // The null test comes first, so that a null argument is reported under its parameter name and
    // require_live is asked about real handles alone. Callers stop at false without reporting
    // anything more, since the refusal was already raised here.
    return object ? tbm::require_live(object) : tbm::null_argument(parameter);
}

// ---------------------------------------------------------------------------
// Paint: what a brush gives at a point of the world.

struct Paint {
    // The kind decides which other fields count: a solid paint uses colour alone, a hatch uses
    // colour, back and style, and a gradient uses colour, back, start and end. A default Paint is
    // kNone, which at() turns into 0, a fully transparent pixel.
    enum Kind { kNone, kSolid, kHatch, kGradient } kind = kNone;
    // Both are packed as 0xAARRGGBB. For a hatch they are the marked and the unmarked pixels; for
    // a gradient they are the colours at its start and at its end.
    uint32_t colour = 0, back = 0;
    int64_t style = 0;
    // The ends of the gradient line in world coordinates, the same space as the points handed to
    // at(), so the gradient moves and scales with the world transform.
    PointF start{0, 0}, end{0, 0};

    // Expects world coordinates, not pixels: Canvas::paint takes the device pixel back through the
    // inverse world transform before it asks for a colour.
    uint32_t at(double x, double y) const;
};

// The cast to uint8_t drops the higher channels left after the shift. For 0xFF336699 a shift of 8
// leaves 0xFF3366, which is cut to 0x66, the green value.
uint8_t channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// Mixes the four channels one by one, alpha included, without premultiplying. From 0xFF000000 to
// 0xFFFFFFFF at t = 0.5 each colour channel comes to 127.5, rounded to 128, which gives
// 0xFF808080. t has to lie in 0 to 1, as Paint::at clamps it: beyond that a channel could leave 0
// to 255 and spill into its neighbour's bits.
uint32_t blend_linear(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The uint8_t operands are promoted to int before the subtraction, so a falling channel
        // gives a negative step instead of wrapping round.
        const double v = channel(a, shift) + (channel(b, shift) - channel(a, shift)) * t;
        out |= static_cast<uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

// The remainder of C++ takes the sign of the dividend, so -3 % 8 is -3; adding m and reducing
// again gives 5. Hatches need this to keep their spacing across the axes, where world coordinates
// turn negative. m must be above 0.
int64_t floor_mod(int64_t v, int64_t m) { return ((v % m) + m) % m; }

// Whether the hatch of `style` marks the pixel (HatchStyle 0 to 5:
// horizontal, vertical, forward diagonal, backward diagonal, cross,
// diagonal cross).
bool hatched(int64_t style, int64_t x, int64_t y) {
    // The pattern repeats every 8 world units and is tied to the world origin, not to the shape
    // being filled, so two shapes filled side by side with one brush have hatches that line up.
    const bool across = floor_mod(y, 8) == 0, down = floor_mod(x, 8) == 0;
    // A forward line holds the points whose x - y is a multiple of 8, such as (0,0), (1,1) and
    // (9,1), and so falls to the right as y grows downwards. A backward one holds those whose x +
    // y is, such as (8,0) and (7,1).
    const bool forward = floor_mod(x - y, 8) == 0, backward = floor_mod(x + y, 8) == 0;
    switch (style) {
        case 0: return across;
        case 1: return down;
        case 2: return forward;
        case 3: return backward;
        case 4: return across || down;
        case 5: return forward || backward;
        // A style without a case of its own becomes a one-pixel checkerboard: (0,0) and (1,1) are
        // marked, (1,0) and (0,1) are not.
        default: return floor_mod(x + y, 2) == 0;
    }
}

// Gives the colour for one world point, without looking at coverage or at what is already on the
// surface; Canvas has settled the first through its mask and handles the second when it composes
// the pixel.
uint32_t Paint::at(double x, double y) const {
    switch (kind) {
        case kSolid:
            return colour;
        case kHatch:
            // Flooring comes before the conversion to an integer, so that a cell left of zero
            // stays one cell: -0.5 belongs to cell -1, while plain truncation would put it in cell
            // 0 together with 0.5.
            return hatched(style, std::llround(std::floor(x)), std::llround(std::floor(y))) ? colour : back;
        case kGradient: {
            // length is the squared length of the gradient line, not the length itself. Dividing
            // the dot product by it gives the position along the line as a fraction with no square
            // root.
            const double dx = end.x - start.x, dy = end.y - start.y, length = dx * dx + dy * dy;
            // Projects the point on the line, so points on one perpendicular share a colour. With
            // the line from (0,0) to (100,0), the point (25,60) gives 2500 / 10000 = 0.25. A line
            // of no length would divide by zero and takes the start colour instead.
            double t = length > 0 ? ((x - start.x) * dx + (y - start.y) * dy) / length : 0;
            // Points before the start or past the end keep the end colours. The clamp is also what
            // keeps blend_linear within the range it needs.
            t = std::min(1.0, std::max(0.0, t));
            return blend_linear(colour, back, t);
        }
        case kNone:
            break;
    }
    // A kNone paint is transparent black: composed over a pixel it leaves that pixel as it was,
    // while in source copy mode it overwrites the pixel with 0.
    return 0;
}

// Reads a Color record from the property bag and packs it as ARGB. The record starts out zeroed,
// so its fields are defined before get_record is asked to fill them.
uint32_t colour_property(void* self, const char* name) {
    tbrec::Color c{};
    tbs::get_record(self, name, &c, sizeof c);
    return tbrec::argb_of(c);
}

// The two colours a gradient keeps ("LinearColors", a Color[]).
bool gradient_colours(void* brush, uint32_t* first, uint32_t* second) {
    // The handle given by tb_prop_object is released below before the result of the read is looked
    // at, so the failing path frees it as well.
    void* array = tb_prop_object(brush, "LinearColors");
    if (!array) return false;
    // The array is wrapped as if it were a call's argument, since read_array takes its arrays in
    // that form.
    const VariantArg variant{0, array};
    std::vector<std::string> records;
    const bool read = tbs::read_array(kColorRow, &variant, &records);
    tb_handle_free(array);
    // Fewer than two colours count as a failure, and both outputs are then left untouched. More
    // than two are accepted, and the first two are used.
    if (!read || records.size() < 2) return false;
    *first = tbrec::argb_of_record(records[0].size() >= 8 ? records[0].data() : nullptr);
    *second = tbrec::argb_of_record(records[1].size() >= 8 ? records[1].data() : nullptr);
    // Index 0 is the start colour and index 1 the end colour, the order in which gradient() stores
    // them.
    return true;
}

// Works out what a brush paints from its managed type name and the properties kept for that type.
// It reads them anew on each call, so a drawing call sees the brush as it is at that moment. A
// brush with no type name, or one whose name has no branch here, comes back as kNone.
Paint paint_of_brush(void* brush) {
    Paint paint;
    const char* type = tb_handle_type_name(brush);
    if (!type) return paint;
    const std::string name = type;
    if (name == "System.Drawing.SolidBrush") {
        paint.kind = Paint::kSolid;
        paint.colour = colour_property(brush, "Color");
    } else if (name == kHatch) {
        paint.kind = Paint::kHatch;
        paint.style = tbs::get_int(brush, "HatchStyle");
        paint.colour = colour_property(brush, "ForegroundColor");
        paint.back = colour_property(brush, "BackgroundColor");
    } else if (name == kGradient) {
        paint.kind = Paint::kGradient;
        // The result is not needed: when the colours can't be read, colour and back keep their
        // initial 0, and the gradient paints transparent.
        gradient_colours(brush, &paint.colour, &paint.back);
        tbs::get_record(brush, "StartPoint", &paint.start, sizeof paint.start);
        tbs::get_record(brush, "EndPoint", &paint.end, sizeof paint.end);
    }
    return paint;
}

// A pen's paint and width: its brush's, else its colour; one pixel for a
// width never set (or 0).
Paint paint_of_pen(void* pen, double* width) {
    *width = tbs::get_double(pen, "Width");
    // Written as a negated comparison so that a negative width and a NaN also become 1, which
    // width <= 0 would not do for NaN.
    if (!(*width > 0)) *width = 1;
    // The brush wins over the "Color" property. pen_of_brush stores no colour at all, so the order
    // of these two sources matters for pens made from a brush.
    if (void* brush = tb_prop_object(pen, "Brush")) {
        const Paint paint = paint_of_brush(brush);
        tb_handle_free(brush);
        return paint;
    }
    Paint paint;
    paint.kind = Paint::kSolid;
    paint.colour = colour_property(pen, "Color");
    return paint;
}

// ---------------------------------------------------------------------------
// Canvas: the picture of a Graphics while one call draws on it.

class Canvas {
public:
    // Loads the pixels of the Graphics' image together with its world transform and compositing
    // mode, once for the whole call. The members are read in their declared order, image handle
    // first. With no image, or a disposed one, the picture stays empty and drawable() is false.
    explicit Canvas(void* graphics)
        : m_image(tb_prop_object(graphics, "Image")),
          m_world(tbgeo::load_matrix(graphics)),
          m_copy(tbs::get_int(graphics, "CompositingMode") == kSourceCopy) {
        // The mask has one byte for each pixel and starts with none marked. It has to be sized
        // after the picture is loaded, since its length comes from there.
        if (m_image && tb_handle_is_live(m_image)) m_picture = tbimg::load(m_image);
        m_mask.assign(m_picture.pixels.size(), 0);
    }
    // The canvas owns the handle it got from tb_prop_object for as long as it lives, since paint()
    // and clear() hand it to tbimg::keep. This is also why the class can't be copied: two copies
    // would free the same handle.
    ~Canvas() {
        if (m_image) tb_handle_free(m_image);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Has to be asked before drawing. The drawing functions give up quietly at false, because a
    // Graphics without pixels is no error at that point: surface_intact has already refused the
    // disposed image.
    bool drawable() const { return !m_picture.pixels.empty(); }
    const Affine& world() const { return m_world; }

    // Marks the pixels inside the polygons (device coordinates).
    void cover(const Polygons& polygons, bool winding) {
        // The spans arrive as one row y and a half-open range from from to to, and std::fill keeps
        // to that: a span 3 to 5 marks pixels 3 and 4. Marks add up over several calls, so shapes
        // covered one after another form a union, whichever fill rule each used.
        tbdraw::cover(polygons, winding, m_picture.width, m_picture.height, [&](int32_t y, int32_t from, int32_t to) {
            // y is widened before the multiplication, so the offset of a row far down a large
            // picture doesn't overflow 32 bits.
            const auto row = m_mask.begin() + static_cast<std::ptrdiff_t>(y) * m_picture.width;
            std::fill(row + from, row + to, uint8_t{1});
        });
    }

    // Marks the polygons given in world coordinates.
    void cover_world(const Polygons& polygons, bool winding) {
        // The points are mapped in a copy, which leaves the caller's polygons in world
        // coordinates.
        Polygons device = polygons;
        for (auto& ring : device)
            for (PointF& p : ring) p = m_world.apply(p);
        // Mapping the corners is enough, since an affine transformation takes straight edges to
        // straight edges. Curves were already turned into points before they got here.
        cover(device, winding);
    }

    // Paints the marked pixels with `colour_at` (world coordinates) and
    // keeps the picture.
    template <typename ColourAt>
    void paint(ColourAt colour_at) {
        // A world transform with determinant 0 can't be undone, so the colours are then looked up
        // by device position.
        const Affine back = m_world.determinant() != 0 ? m_world.inverted() : Affine();
        for (int32_t y = 0; y < m_picture.height; ++y) {
            for (int32_t x = 0; x < m_picture.width; ++x) {
                const size_t at = static_cast<size_t>(y) * m_picture.width + x;
                // Unmarked pixels are passed over before any colour is worked out, so the callback
                // runs for covered pixels alone.
                if (!m_mask[at]) continue;
                // The colour is sampled at the centre of the pixel: pixel (4,2) asks at device
                // (4.5,2.5), and under a world scale of 2 that is world (2.25,1.25).
                const PointF world = back.apply({x + 0.5, y + 0.5});
                uint32_t source = 0;
                // A callback that returns false leaves the pixel exactly as it was, in source copy
                // mode too. draw_image uses this for points that fall outside its source picture.
                if (!colour_at(world, &source)) continue;
                // Source copy replaces the pixel, alpha included, so a transparent source erases;
                // otherwise the source is laid over what is there. Each marked pixel is composed
                // once per paint(), however many polygons covered it.
                m_picture.pixels[at] = m_copy ? source : over(source, m_picture.pixels[at]);
            }
        }
        // Clearing the mask lets the same canvas be covered and painted again without the earlier
        // shape coming back.
        std::fill(m_mask.begin(), m_mask.end(), 0);
        // The drawing has been done on the canvas' own Picture up to here; this step hands the
        // result to the image. Leaving it out would lose the whole call.
        tbimg::keep(m_image, m_picture);
    }

    // Paints all marked pixels with a brush or pen paint. The callback always returns true, so a
    // transparent colour still goes through the composing step instead of being skipped.
    void paint(const Paint& p) {
        paint([&](PointF w, uint32_t* out) {
            *out = p.at(w.x, w.y);
            return true;
        });
    }

    // Works on the whole surface without mask, world transform or compositing mode, so a
    // half-transparent colour replaces the old pixels rather than being mixed with them.
    void clear(uint32_t colour) {
        std::fill(m_picture.pixels.begin(), m_picture.pixels.end(), colour);
        tbimg::keep(m_image, m_picture);
    }

private:
    // Source-over for colours that are not premultiplied. With 0x80FF0000 over 0xFF0000FF, s is
    // 128/255 and t is 127/255, a is 1, red comes to 128 and blue to 127, so the result is
    // 0xFF80007F.
    static uint32_t over(uint32_t source, uint32_t target) {
        const uint32_t sa = source >> 24, ta = target >> 24;
        // An opaque source hides the target, and a transparent target adds nothing, so neither
        // needs mixing. When both are transparent the target is kept.
        if (sa == 255 || ta == 0) return sa == 0 ? target : source;
        if (sa == 0) return target;
        // t is the part of the target that still shows through the source. a can't be 0 here,
        // since a source alpha of 0 has already returned, so the division below is sound.
        const double s = sa / 255.0, t = ta / 255.0 * (1 - s), a = s + t;
        uint32_t out = static_cast<uint32_t>(std::lround(a * 255)) << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            const double v = (channel(source, shift) * s + channel(target, shift) * t) / a;
            out |= static_cast<uint32_t>(std::lround(v)) << shift;
        }
        return out;
    }

    // May be null, for a Graphics without an image; the destructor and the load both test for
    // that.
    void* m_image;
    // Read once in the constructor, so the whole drawing call uses one transform.
    Affine m_world;
    bool m_copy;
    // The canvas' working pixels. They reach the image when paint() or clear() keeps them, not
    // while they are being changed.
    tbimg::Picture m_picture;
    // Non-zero marks a pixel covered since the last paint(). It is indexed like the picture, y *
    // width + x.
    std::vector<uint8_t> m_mask;
};

// The polygons a pen of `width` covers along the figures: a band around
// each line, and a disc at each corner.
constexpr double kReach = 1e-6;

// Works in world coordinates, so the pen's width is scaled and sheared along with the figure when
// the bands are mapped. The bands of neighbouring lines overlap, which is why stroke() covers them
// one at a time.
Polygons stroke_polygons(const std::vector<Figure>& figures, double width) {
    Polygons out;
    const double half = width / 2;
    for (const Figure& f : figures) {
        std::vector<PointF> line = f.points;
        // Repeating the first point makes the closing line an ordinary segment of the loop: four
        // corners become five points and four segments. Figures of one or two points are left as
        // they are, as a closing line there would only retrace the first.
        if (f.closed && line.size() > 2) line.push_back(line.front());
        // The bound is i + 1 < size rather than i < size - 1, since size is unsigned and an empty
        // figure would wrap round to a huge count.
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const PointF a = line[i], b = line[i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
            // A segment between two equal points has no direction, and dividing by its length
            // would give NaN corners. A figure of a single repeated point therefore draws nothing.
            if (length == 0) continue;
            // The ends reach a hair further, so that a line's last pixel,
            // centred on its end, is drawn as the library draws it.
            const double ex = dx / length * kReach, ey = dy / length * kReach;
            const PointF from{a.x - ex, a.y - ey}, to{b.x + ex, b.y + ey};
            // The normal of the line, half the pen's width long. For a line from (0,0) to (10,0)
            // and width 2 it is (0,1), so the band runs from y = -1 to y = 1.
            const double nx = -dy / length * half, ny = dx / length * half;
            out.push_back({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny},
                           {from.x - nx, from.y - ny}});
            // A disc goes where another segment follows, to fill the wedge that two bands leave
            // open on the outside of a bend. The far end of an open line gets none and stays flat.
            // At a width of 1 or less the wedge is under a pixel and no disc is added.
            if (width > 1 && i + 2 < line.size())
                out.push_back(tbgeo::ellipse_points({b.x - half, b.y - half, width, width}));
        }
    }
    return out;
}

// The drawing calls' checks: a live Graphics, then each argument.
bool ready(const tbm::Call& call, void* self) { return !call.threw() && tbm::require_live(self); }

// Whether the image a Graphics draws on is still there: drawing on one
// that was disposed is the native layer's ArgumentException "Parameter is
// not valid.", after the arguments were checked. A Graphics with no image
// has nothing to lose.
bool surface_intact(void* self) {
    // tb_prop_object gives a handle of its own, which is freed before the answer is returned,
    // whether the image is there or not.
    void* image = tb_prop_object(self, "Image");
    const bool gone = image && tb_handle_is_disposed(image);
    if (image) tb_handle_free(image);
    return gone ? tbimg::invalid_parameter() : true;
}

// The common end of all the calls that draw outlines. The pen is checked before the surface, so a
// null pen is reported even when the image is disposed. Callers that read further arguments have
// checked the pen already; asking again changes nothing then.
void stroke(void* self, void* pen, const std::vector<Figure>& figures) {
    if (!require_argument(pen, "pen") || !surface_intact(self)) return;
    Canvas canvas(self);
    if (!canvas.drawable()) return;
    double width = 1;
    // The width comes out in world units, as the pen keeps it; the minimum below is applied to
    // this local copy and never written back to the pen.
    const Paint paint = paint_of_pen(pen, &width);
    // A pen is a pixel wide at least, whatever the transform shrinks.
    const double scale = std::sqrt(std::fabs(canvas.world().determinant()));
    // The root of the determinant is the mean scale of the transform. With a world scale of 0.5 a
    // width of 1 would cover half a pixel, so it becomes 1 / 0.5 = 2, which is one pixel again. A
    // scale of 0 is left out, as it would divide by zero.
    if (scale > 0 && width * scale < 1) width = 1 / scale;
    // Each band is covered on its own, so that crossing lines stay covered.
    for (const auto& band : stroke_polygons(figures, width)) canvas.cover_world({band}, true);
    // Painting waits until all bands are in the mask, so a translucent pen is composed once where
    // lines cross and the crossing comes out no darker.
    canvas.paint(paint);
}

// The common end of the filling calls, with the same order of checks as stroke(): first the brush,
// then the surface. The polygons go into one cover, so the fill rule works across all of them:
// without winding, a ring inside another one makes a hole.
void fill_with(void* self, void* brush, const Polygons& polygons, bool winding) {
    if (!require_argument(brush, "brush") || !surface_intact(self)) return;
    Canvas canvas(self);
    if (!canvas.drawable()) return;
    canvas.cover_world(polygons, winding);
    canvas.paint(paint_of_brush(brush));
}

// The corners in ring order: upper left, upper right, lower right, lower left. Both uses depend on
// that order, since the outline joins neighbours and the fill takes the list as a polygon; a
// swapped pair would give a bow tie.
std::vector<PointF> corners(const RectF& r) {
    return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
}

// Takes the points by value and moves them in, so a temporary list such as the one from corners()
// isn't copied again.
Figure closed(std::vector<PointF> points) {
    Figure f;
    f.points = std::move(points);
    f.closed = true;
    return f;
}

// The closed flag keeps its default of false, so stroke_polygons adds no line back to the first
// point.
Figure open(std::vector<PointF> points) {
    Figure f;
    f.points = std::move(points);
    return f;
}

// Reads a rectangle array into RectF values and reports a null array under the name "rects". The
// outcome goes through read rather than being told by an empty result, since an empty list and a
// failed read must be told apart. Rows with fewer than four numbers are dropped.
std::vector<RectF> rects_of(const char* m8, bool integral, const void* variant, bool* read) {
    std::vector<std::vector<double>> rows;
    std::vector<RectF> out;
    *read = tbgeo::read_records(m8, integral, variant, &rows, "rects");
    for (const auto& r : rows)
        if (r.size() >= 4) out.push_back({r[0], r[1], r[2], r[3]});
    return out;
}

// ---------------------------------------------------------------------------
// Lines, rectangles, ellipses, polygons, paths and regions

void draw_line(void* self, void* pen, PointF a, PointF b) { stroke(self, pen, {open({a, b})}); }

// The pattern of the members below: the Call is built first, with the raw arguments, because
// ready() asks it whether the call threw; the arguments are turned into doubles after that, and
// one shared helper does the drawing.
void call_000_DrawLine(void* self, void* a0, const void* a1, const void* a2) {
    tbm::Call call(kGraphicsType, "call_000_DrawLine", self, a0, tbs::RecArg{"ShlPointFObject", a1},
                   tbs::RecArg{"ShlPointFObject", a2});
    if (ready(call, self)) draw_line(self, a0, point_of(a1, false), point_of(a2, false));
}

// int32 coordinates fit a double exactly, so the integer and the float overloads can share one
// path without losing anything.
void call_001_DrawLine(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_001_DrawLine", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) draw_line(self, a0, {double(a1), double(a2)}, {double(a3), double(a4)});
}

// The true passed to point_of has to agree with the record named in the Call: ShlPointObject holds
// int32 fields, ShlPointFObject floating ones. Reading one as the other would give meaningless
// coordinates.
void call_002_DrawLine(void* self, void* a0, const void* a1, const void* a2) {
    tbm::Call call(kGraphicsType, "call_002_DrawLine", self, a0, tbs::RecArg{"ShlPointObject", a1},
                   tbs::RecArg{"ShlPointObject", a2});
    if (ready(call, self)) draw_line(self, a0, point_of(a1, true), point_of(a2, true));
}

// The braces turn the floats into a PointF of doubles without a cast, which is a widening and so
// allowed there.
void call_003_DrawLine(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawLine", self, a0, double(a1), double(a2), double(a3), double(a4));
    if (ready(call, self)) draw_line(self, a0, {a1, a2}, {a3, a4});
}

// A list of points drawn as a line through them (`closed`: back to the
// first) or filled.
template <bool Closed>
void draw_points(void* self, void* pen, const char* m8, bool integral, const void* points) {
    // The pen is checked before the points are read, so with both null the exception names the
    // pen. stroke() then checks the surface, which puts a disposed image last.
    std::vector<PointF> p;
    if (!require_argument(pen, "pen") || !tbgeo::read_points(m8, integral, points, &p, "points")) return;
    // The choice is made at compile time by the template argument. A single point gives a figure
    // without segments, and nothing is marked for it.
    stroke(self, pen, {Closed ? closed(p) : open(p)});
}

// The row handed to read_points and the integral flag have to match: kPointFRow goes with false,
// kPointRow with true.
void call_000_DrawLines(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawLines", self, a0, tbs::ArrArg{kPointFRow, a1});
    if (ready(call, self)) draw_points<false>(self, a0, kPointFRow, false, a1);
}

void call_001_DrawLines(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_001_DrawLines", self, a0, tbs::ArrArg{kPointRow, a1});
    if (ready(call, self)) draw_points<false>(self, a0, kPointRow, true, a1);
}

// Differs from DrawLines in the template argument alone, which adds the line from the last point
// to the first.
void call_000_DrawPolygon(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawPolygon", self, a0, tbs::ArrArg{kPointFRow, a1});
    if (ready(call, self)) draw_points<true>(self, a0, kPointFRow, false, a1);
}

void call_001_DrawPolygon(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_001_DrawPolygon", self, a0, tbs::ArrArg{kPointRow, a1});
    if (ready(call, self)) draw_points<true>(self, a0, kPointRow, true, a1);
}

// Mode 1 is the winding rule, and any other value falls to the alternate one. For a five-pointed
// star drawn in one stroke, alternate leaves the pentagon in the middle empty and winding fills
// it.
void fill_points(void* self, void* brush, const char* m8, bool integral, const void* points, int32_t mode) {
    std::vector<PointF> p;
    if (!require_argument(brush, "brush") || !tbgeo::read_points(m8, integral, points, &p, "points")) return;
    fill_with(self, brush, {p}, mode == 1);
}

// The overloads without a fill mode pass 0, the alternate rule.
void call_000_FillPolygon(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillPolygon", self, a0, tbs::ArrArg{kPointFRow, a1});
    if (ready(call, self)) fill_points(self, a0, kPointFRow, false, a1, 0);
}

void call_001_FillPolygon(void* self, void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_FillPolygon", self, a0, tbs::ArrArg{kPointFRow, a1}, a2);
    if (ready(call, self)) fill_points(self, a0, kPointFRow, false, a1, a2);
}

void call_002_FillPolygon(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_FillPolygon", self, a0, tbs::ArrArg{kPointRow, a1});
    if (ready(call, self)) fill_points(self, a0, kPointRow, true, a1, 0);
}

void call_003_FillPolygon(void* self, void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_003_FillPolygon", self, a0, tbs::ArrArg{kPointRow, a1}, a2);
    if (ready(call, self)) fill_points(self, a0, kPointRow, true, a1, a2);
}

// The outline is centred on the rectangle's edges, so half of the pen's width lies outside them.
// The right and bottom edges run at x + width and y + height.
void draw_rectangle(void* self, void* pen, const RectF& r) { stroke(self, pen, {closed(corners(r))}); }
// A single ring that doesn't cross itself is filled alike under either rule, so the flag makes no
// difference here.
void fill_rectangle(void* self, void* brush, const RectF& r) { fill_with(self, brush, {corners(r)}, false); }

// The numbering of the overloads differs between members: form 000 takes the integer record here,
// while call_000_FillRectangle takes the floating one. The flag has to follow the record, not the
// number.
void call_000_DrawRectangle(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawRectangle", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    if (ready(call, self)) draw_rectangle(self, a0, rect_of(a1, true));
}

void call_001_DrawRectangle(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_001_DrawRectangle", self, a0, double(a1), double(a2), double(a3),
                   double(a4));
    if (ready(call, self)) draw_rectangle(self, a0, {a1, a2, a3, a4});
}

void call_002_DrawRectangle(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_002_DrawRectangle", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) draw_rectangle(self, a0, {double(a1), double(a2), double(a3), double(a4)});
}

void call_000_FillRectangle(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillRectangle", self, a0, tbs::RecArg{"ShlRectangleFObject", a1});
    if (ready(call, self)) fill_rectangle(self, a0, rect_of(a1, false));
}

void call_001_FillRectangle(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_001_FillRectangle", self, a0, double(a1), double(a2), double(a3),
                   double(a4));
    if (ready(call, self)) fill_rectangle(self, a0, {a1, a2, a3, a4});
}

void call_002_FillRectangle(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_FillRectangle", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    if (ready(call, self)) fill_rectangle(self, a0, rect_of(a1, true));
}

void call_003_FillRectangle(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_003_FillRectangle", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) fill_rectangle(self, a0, {double(a1), double(a2), double(a3), double(a4)});
}

// Shared by the outline and the fill of a rectangle array. The tool is checked first, under the
// parameter name that fits it, and then the array is read, so a null tool is reported before a
// null array.
template <bool Fill>
void rectangles(void* self, void* tool, const char* m8, bool integral, const void* a1) {
    if (!require_argument(tool, Fill ? "brush" : "pen")) return;
    bool read = false;
    const std::vector<RectF> rects = rects_of(m8, integral, a1, &read);
    // The reader has already reported the failure, so nothing more is raised. An empty array that
    // was read well goes on and draws nothing.
    if (!read) return;
    if (Fill) {
        // Goes through the function shared with other files, which fills by the winding rule so
        // that overlapping rectangles don't cut holes in each other.
        tbdraw::fill_rectangles(self, tool, rects);
    } else {
        std::vector<Figure> figures;
        for (const RectF& r : rects) figures.push_back(closed(corners(r)));
        // All outlines go into one stroke(), which loads and keeps the picture once and composes
        // the pixels shared by two outlines a single time.
        stroke(self, tool, figures);
    }
}

void call_000_DrawRectangles(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawRectangles", self, a0, tbs::ArrArg{kRectFRow, a1});
    if (ready(call, self)) rectangles<false>(self, a0, kRectFRow, false, a1);
}

void call_001_DrawRectangles(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_001_DrawRectangles", self, a0, tbs::ArrArg{kRectRow, a1});
    if (ready(call, self)) rectangles<false>(self, a0, kRectRow, true, a1);
}

void call_000_FillRectangles(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillRectangles", self, a0, tbs::ArrArg{kRectFRow, a1});
    if (ready(call, self)) rectangles<true>(self, a0, kRectFRow, false, a1);
}

void call_001_FillRectangles(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_001_FillRectangles", self, a0, tbs::ArrArg{kRectRow, a1});
    if (ready(call, self)) rectangles<true>(self, a0, kRectRow, true, a1);
}

// ellipse_points gives a ring already flattened to lines, so an ellipse takes the same route as a
// polygon: a closed figure for the pen, a plain ring for the brush.
void draw_ellipse(void* self, void* pen, const RectF& r) {
    stroke(self, pen, {closed(tbgeo::ellipse_points(r))});
}
void fill_ellipse(void* self, void* brush, const RectF& r) {
    fill_with(self, brush, {tbgeo::ellipse_points(r)}, false);
}

// As with DrawRectangle, the record type and not the number of the overload tells the flag: 000
// reads the floating rectangle and 002 the integer one.
void call_000_DrawEllipse(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawEllipse", self, a0, tbs::RecArg{"ShlRectangleFObject", a1});
    if (ready(call, self)) draw_ellipse(self, a0, rect_of(a1, false));
}

void call_001_DrawEllipse(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_001_DrawEllipse", self, a0, double(a1), double(a2), double(a3),
                   double(a4));
    if (ready(call, self)) draw_ellipse(self, a0, {a1, a2, a3, a4});
}

void call_002_DrawEllipse(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_DrawEllipse", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    if (ready(call, self)) draw_ellipse(self, a0, rect_of(a1, true));
}

void call_003_DrawEllipse(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawEllipse", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) draw_ellipse(self, a0, {double(a1), double(a2), double(a3), double(a4)});
}

void call_000_FillEllipse(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillEllipse", self, a0, tbs::RecArg{"ShlRectangleFObject", a1});
    if (ready(call, self)) fill_ellipse(self, a0, rect_of(a1, false));
}

void call_001_FillEllipse(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_001_FillEllipse", self, a0, double(a1), double(a2), double(a3),
                   double(a4));
    if (ready(call, self)) fill_ellipse(self, a0, {a1, a2, a3, a4});
}

void call_002_FillEllipse(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_FillEllipse", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    if (ready(call, self)) fill_ellipse(self, a0, rect_of(a1, true));
}

void call_003_FillEllipse(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_003_FillEllipse", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) fill_ellipse(self, a0, {double(a1), double(a2), double(a3), double(a4)});
}

// Pen and path are both checked before the figures are read, the pen first. figures() would
// otherwise be handed a null or disposed path.
void call_000_DrawPath(void* self, void* a0, void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawPath", self, a0, a1);
    if (ready(call, self) && require_argument(a0, "pen") && require_argument(a1, "path"))
        stroke(self, a0, tbgeo::figures(a1));
}

// All figures go into one fill, so a path with an inner ring keeps its hole under the alternate
// rule. Open figures are filled too: the closed flag is not looked at, as a polygon's last point
// is joined to its first.
void call_000_FillPath(void* self, void* a0, void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillPath", self, a0, a1);
    if (!ready(call, self) || !require_argument(a0, "brush") || !require_argument(a1, "path")) return;
    Polygons polygons;
    for (const Figure& f : tbgeo::figures(a1)) polygons.push_back(f.points);
    // The rule comes from the path and not from the call; 1 is winding, as in fill_points.
    fill_with(self, a0, polygons, tbs::get_int(a1, "FillMode") == 1);
}

// A region is kept as everything, nothing or one rectangle, so filling its bounds fills its shape:
// the empty one has a zero rectangle that covers nothing, and the infinite one a square far larger
// than the surface.
void call_000_FillRegion(void* self, void* a0, void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillRegion", self, a0, a1);
    if (ready(call, self) && require_argument(a0, "brush") && require_argument(a1, "region"))
        fill_rectangle(self, a0, tbgeo::region_bounds(a1));
}

// Has no tool to check, so the surface is checked straight after ready(). The colour goes in as it
// is, without the world transform.
void call_000_Clear(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_000_Clear", self, tbs::ColorArg{a0});
    if (!ready(call, self) || !surface_intact(self)) return;
    Canvas canvas(self);
    if (canvas.drawable()) canvas.clear(tbrec::argb_of_record(a0));
}

// ---------------------------------------------------------------------------
// Arcs, pies, Beziers, cardinal curves, icons and clipped images: these
// stand-ins draw nothing, but refuse what the library refuses before it
// draws (a null or disposed tool, a null point list, a surface whose image
// was disposed), so that every drawing member takes its tool alike.

bool tool_checked(const tbm::Call& call, void* self, void* tool, const char* parameter) {
    // The checks run left to right and stop at the first refusal, so one exception is raised at
    // most: the state of the call and of the Graphics, then the tool, then the surface. The
    // members below ignore the returned bool, since the refusal itself is what they are after.
    return ready(call, self) && require_argument(tool, parameter) && surface_intact(self);
}

bool points_checked(const tbm::Call& call, void* self, void* tool, const char* parameter, const char* m8,
                    bool integral, const void* points) {
    // The points are read for the sake of the refusal of a null array and are dropped when the
    // function returns. The surface comes last, in line with the calls that do draw.
    std::vector<PointF> p;
    return ready(call, self) && require_argument(tool, parameter) &&
           tbgeo::read_points(m8, integral, points, &p, "points") && surface_intact(self);
}

// The six numbers go to the Call and have no other effect; this holds for the angles of the arc
// and pie members that follow too.
void call_000_DrawArc(void* self, void* a0, float a1, float a2, float a3, float a4, float a5, float a6) {
    tbm::Call call(kGraphicsType, "call_000_DrawArc", self, a0, double(a1), double(a2), double(a3), double(a4),
                   double(a5), double(a6));
    tool_checked(call, self, a0, "pen");
}

void call_001_DrawArc(void* self, void* a0, const void* a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_001_DrawArc", self, a0, tbs::RecArg{"ShlRectangleFObject", a1}, double(a2),
                   double(a3));
    tool_checked(call, self, a0, "pen");
}

void call_002_DrawArc(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6) {
    tbm::Call call(kGraphicsType, "call_002_DrawArc", self, a0, a1, a2, a3, a4, a5, a6);
    tool_checked(call, self, a0, "pen");
}

void call_003_DrawArc(void* self, void* a0, const void* a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_003_DrawArc", self, a0, tbs::RecArg{"ShlRectangleObject", a1}, double(a2),
                   double(a3));
    tool_checked(call, self, a0, "pen");
}

// The eight floats are four points in a row. They are passed on to the Call as separate doubles,
// unlike the record forms below, which pass four records.
void call_000_DrawBezier(void* self, void* a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7,
                         float a8) {
    tbm::Call call(kGraphicsType, "call_000_DrawBezier", self, a0, double(a1), double(a2), double(a3), double(a4),
                   double(a5), double(a6), double(a7), double(a8));
    tool_checked(call, self, a0, "pen");
}

void call_001_DrawBezier(void* self, void* a0, const void* a1, const void* a2, const void* a3, const void* a4) {
    tbm::Call call(kGraphicsType, "call_001_DrawBezier", self, a0, tbs::RecArg{"ShlPointFObject", a1},
                   tbs::RecArg{"ShlPointFObject", a2}, tbs::RecArg{"ShlPointFObject", a3},
                   tbs::RecArg{"ShlPointFObject", a4});
    tool_checked(call, self, a0, "pen");
}

void call_002_DrawBezier(void* self, void* a0, const void* a1, const void* a2, const void* a3, const void* a4) {
    tbm::Call call(kGraphicsType, "call_002_DrawBezier", self, a0, tbs::RecArg{"ShlPointObject", a1},
                   tbs::RecArg{"ShlPointObject", a2}, tbs::RecArg{"ShlPointObject", a3},
                   tbs::RecArg{"ShlPointObject", a4});
    tool_checked(call, self, a0, "pen");
}

// The floating record comes first here and the integer one is form 002, while FillPie starts with
// the integer record.
void call_000_DrawPie(void* self, void* a0, const void* a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_000_DrawPie", self, a0, tbs::RecArg{"ShlRectangleFObject", a1}, double(a2),
                   double(a3));
    tool_checked(call, self, a0, "pen");
}

void call_001_DrawPie(void* self, void* a0, float a1, float a2, float a3, float a4, float a5, float a6) {
    tbm::Call call(kGraphicsType, "call_001_DrawPie", self, a0, double(a1), double(a2), double(a3), double(a4),
                   double(a5), double(a6));
    tool_checked(call, self, a0, "pen");
}

void call_002_DrawPie(void* self, void* a0, const void* a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_002_DrawPie", self, a0, tbs::RecArg{"ShlRectangleObject", a1}, double(a2),
                   double(a3));
    tool_checked(call, self, a0, "pen");
}

void call_003_DrawPie(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6) {
    tbm::Call call(kGraphicsType, "call_003_DrawPie", self, a0, a1, a2, a3, a4, a5, a6);
    tool_checked(call, self, a0, "pen");
}

// The literal in ArrArg is the same row as kPointFRow, which the check on the next line uses; the
// two have to change together.
void call_000_DrawCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1});
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

void call_001_DrawCurve(void* self, void* a0, const void* a1, float a2) {
    tbm::Call call(kGraphicsType, "call_001_DrawCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, double(a2));
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

// The offset and the number of segments are handed to the Call without being compared with the
// length of the point array.
void call_002_DrawCurve(void* self, void* a0, const void* a1, int32_t a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_002_DrawCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, a2, a3);
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

void call_003_DrawCurve(void* self, void* a0, const void* a1, int32_t a2, int32_t a3, float a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, a2, a3, double(a4));
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

// From here the point array is the integer one, so both the row and the flag change: kPointRow
// with true.
void call_004_DrawCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_004_DrawCurve", self, a0, tbs::ArrArg{"DC6A195F", a1});
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

void call_005_DrawCurve(void* self, void* a0, const void* a1, float a2) {
    tbm::Call call(kGraphicsType, "call_005_DrawCurve", self, a0, tbs::ArrArg{"DC6A195F", a1}, double(a2));
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

void call_006_DrawCurve(void* self, void* a0, const void* a1, int32_t a2, int32_t a3, float a4) {
    tbm::Call call(kGraphicsType, "call_006_DrawCurve", self, a0, tbs::ArrArg{"DC6A195F", a1}, a2, a3, double(a4));
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

void call_000_DrawClosedCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawClosedCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1});
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

// a2 and a3 are the tension and the fill mode; as nothing is drawn, neither is tested for its
// range.
void call_001_DrawClosedCurve(void* self, void* a0, const void* a1, float a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_001_DrawClosedCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, double(a2), a3);
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

void call_002_DrawClosedCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_DrawClosedCurve", self, a0, tbs::ArrArg{"DC6A195F", a1});
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

void call_003_DrawClosedCurve(void* self, void* a0, const void* a1, float a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_003_DrawClosedCurve", self, a0, tbs::ArrArg{"DC6A195F", a1}, double(a2), a3);
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

// The filling members use the same check as the outlines, with "brush" as the parameter name,
// which is the name a null tool is reported under.
void call_000_FillPie(void* self, void* a0, const void* a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_000_FillPie", self, a0, tbs::RecArg{"ShlRectangleObject", a1}, double(a2),
                   double(a3));
    tool_checked(call, self, a0, "brush");
}

void call_001_FillPie(void* self, void* a0, float a1, float a2, float a3, float a4, float a5, float a6) {
    tbm::Call call(kGraphicsType, "call_001_FillPie", self, a0, double(a1), double(a2), double(a3), double(a4),
                   double(a5), double(a6));
    tool_checked(call, self, a0, "brush");
}

void call_002_FillPie(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5, int32_t a6) {
    tbm::Call call(kGraphicsType, "call_002_FillPie", self, a0, a1, a2, a3, a4, a5, a6);
    tool_checked(call, self, a0, "brush");
}

// The array is refused under the name "points" here as well, after the brush.
void call_000_FillClosedCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_FillClosedCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1});
    points_checked(call, self, a0, "brush", kPointFRow, false, a1);
}

void call_001_FillClosedCurve(void* self, void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_FillClosedCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, a2);
    points_checked(call, self, a0, "brush", kPointFRow, false, a1);
}

void call_002_FillClosedCurve(void* self, void* a0, const void* a1, int32_t a2, float a3) {
    tbm::Call call(kGraphicsType, "call_002_FillClosedCurve", self, a0, tbs::ArrArg{"2A1D6ECF", a1}, a2, double(a3));
    points_checked(call, self, a0, "brush", kPointFRow, false, a1);
}

void call_003_FillClosedCurve(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_003_FillClosedCurve", self, a0, tbs::ArrArg{"DC6A195F", a1});
    points_checked(call, self, a0, "brush", kPointRow, true, a1);
}

void call_004_FillClosedCurve(void* self, void* a0, const void* a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_004_FillClosedCurve", self, a0, tbs::ArrArg{"DC6A195F", a1}, a2);
    points_checked(call, self, a0, "brush", kPointRow, true, a1);
}

void call_005_FillClosedCurve(void* self, void* a0, const void* a1, int32_t a2, float a3) {
    tbm::Call call(kGraphicsType, "call_005_FillClosedCurve", self, a0, tbs::ArrArg{"DC6A195F", a1}, a2, double(a3));
    points_checked(call, self, a0, "brush", kPointRow, true, a1);
}

// Form 000 takes the integer points and 001 the floating ones, the reverse of DrawCurve and
// DrawClosedCurve.
void call_000_DrawBeziers(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawBeziers", self, a0, tbs::ArrArg{"DC6A195F", a1});
    points_checked(call, self, a0, "pen", kPointRow, true, a1);
}

void call_001_DrawBeziers(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_001_DrawBeziers", self, a0, tbs::ArrArg{"2A1D6ECF", a1});
    points_checked(call, self, a0, "pen", kPointFRow, false, a1);
}

// The icon stands in the place of the tool, so a null icon is refused under the name "icon" and a
// disposed one as a disposed pen would be.
void call_000_DrawIcon(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawIcon", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    tool_checked(call, self, a0, "icon");
}

void call_001_DrawIcon(void* self, void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_DrawIcon", self, a0, a1, a2);
    tool_checked(call, self, a0, "icon");
}

// The image to draw goes through the tool check; the surface's own image is the one surface_intact
// looks at afterwards.
void call_000_DrawImageUnscaledAndClipped(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawImageUnscaledAndClipped", self, a0,
                   tbs::RecArg{"ShlRectangleObject", a1});
    tool_checked(call, self, a0, "image");
}

void call_000_DrawIconUnstretched(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawIconUnstretched", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    tool_checked(call, self, a0, "icon");
}

// The members that check without drawing. Each key has to be spelled exactly like the name given
// to the Call in its function, and tbm::entry takes the signature from the function itself. The
// members that draw are bound by a second table for the same type further down; no name stands in
// both.
TB_BINDING_OVERRIDE(kGraphicsType, {
    {"call_000_DrawArc", tbm::entry<&call_000_DrawArc>()},
    {"call_001_DrawArc", tbm::entry<&call_001_DrawArc>()},
    {"call_002_DrawArc", tbm::entry<&call_002_DrawArc>()},
    {"call_003_DrawArc", tbm::entry<&call_003_DrawArc>()},
    {"call_000_DrawBezier", tbm::entry<&call_000_DrawBezier>()},
    {"call_001_DrawBezier", tbm::entry<&call_001_DrawBezier>()},
    {"call_002_DrawBezier", tbm::entry<&call_002_DrawBezier>()},
    {"call_000_DrawPie", tbm::entry<&call_000_DrawPie>()},
    {"call_001_DrawPie", tbm::entry<&call_001_DrawPie>()},
    {"call_002_DrawPie", tbm::entry<&call_002_DrawPie>()},
    {"call_003_DrawPie", tbm::entry<&call_003_DrawPie>()},
    {"call_000_DrawCurve", tbm::entry<&call_000_DrawCurve>()},
    {"call_001_DrawCurve", tbm::entry<&call_001_DrawCurve>()},
    {"call_002_DrawCurve", tbm::entry<&call_002_DrawCurve>()},
    {"call_003_DrawCurve", tbm::entry<&call_003_DrawCurve>()},
    {"call_004_DrawCurve", tbm::entry<&call_004_DrawCurve>()},
    {"call_005_DrawCurve", tbm::entry<&call_005_DrawCurve>()},
    {"call_006_DrawCurve", tbm::entry<&call_006_DrawCurve>()},
    {"call_000_DrawClosedCurve", tbm::entry<&call_000_DrawClosedCurve>()},
    {"call_001_DrawClosedCurve", tbm::entry<&call_001_DrawClosedCurve>()},
    {"call_002_DrawClosedCurve", tbm::entry<&call_002_DrawClosedCurve>()},
    {"call_003_DrawClosedCurve", tbm::entry<&call_003_DrawClosedCurve>()},
    {"call_000_FillPie", tbm::entry<&call_000_FillPie>()},
    {"call_001_FillPie", tbm::entry<&call_001_FillPie>()},
    {"call_002_FillPie", tbm::entry<&call_002_FillPie>()},
    {"call_000_FillClosedCurve", tbm::entry<&call_000_FillClosedCurve>()},
    {"call_001_FillClosedCurve", tbm::entry<&call_001_FillClosedCurve>()},
    {"call_002_FillClosedCurve", tbm::entry<&call_002_FillClosedCurve>()},
    {"call_003_FillClosedCurve", tbm::entry<&call_003_FillClosedCurve>()},
    {"call_004_FillClosedCurve", tbm::entry<&call_004_FillClosedCurve>()},
    {"call_005_FillClosedCurve", tbm::entry<&call_005_FillClosedCurve>()},
    {"call_000_DrawBeziers", tbm::entry<&call_000_DrawBeziers>()},
    {"call_001_DrawBeziers", tbm::entry<&call_001_DrawBeziers>()},
    {"call_000_DrawIcon", tbm::entry<&call_000_DrawIcon>()},
    {"call_001_DrawIcon", tbm::entry<&call_001_DrawIcon>()},
    {"call_000_DrawImageUnscaledAndClipped", tbm::entry<&call_000_DrawImageUnscaledAndClipped>()},
    {"call_000_DrawIconUnstretched", tbm::entry<&call_000_DrawIconUnstretched>()},
});

// ---------------------------------------------------------------------------
// Images: the source rectangle of the image (in its pixels) drawn onto the
// parallelogram of three points (the images of its upper-left,
// upper-right and lower-left corners).

void draw_image(void* self, void* image, const std::vector<PointF>& dest, RectF source) {
    // Every DrawImage form ends here. The image is refused before the surface, and both before the
    // number of points is looked at.
    if (!require_argument(image, "image") || !surface_intact(self)) return;
    // Another number of points draws nothing and raises nothing; three are needed to fix the
    // parallelogram.
    if (dest.size() != 3) return;
    // The source is loaded into a Picture of its own, and the canvas works on another, so an image
    // drawn on itself is sampled from its pixels as they were before the call.
    const tbimg::Picture picture = tbimg::load(image);
    Canvas canvas(self);
    if (!canvas.drawable() || picture.pixels.empty()) return;
    // o is the upper-left corner, u the edge to the upper right and v the edge to the lower left.
    // Any point of the parallelogram is o + s * u + t * v with s and t from 0 to 1.
    const PointF o = dest[0], u{dest[1].x - o.x, dest[1].y - o.y}, v{dest[2].x - o.x, dest[2].y - o.y};
    // The signed area of the parallelogram. Zero means that the three points lie on one line:
    // nothing is to be covered, and s and t could not be solved for.
    const double det = u.x * v.y - u.y * v.x;
    if (det == 0) return;
    // The fourth corner is the upper right one moved along v. The ring goes upper left, upper
    // right, lower right, lower left, so that it doesn't cross itself.
    canvas.cover_world({{o, dest[1], {dest[1].x + v.x, dest[1].y + v.y}, dest[2]}}, true);
    // Goes backwards, from each covered pixel to its place in the source, so an enlarged image has
    // no gaps. The nearest source pixel is taken, with no smoothing.
    canvas.paint([&](PointF w, uint32_t* out) {
        const double dx = w.x - o.x, dy = w.y - o.y;
        // Cramer's rule for w - o = s * u + t * v. For the corners (10,10), (30,10), (10,20) and a
        // 4 by 2 source, the point (15.5,12.5) gives det 200, s = 55 / 200 = 0.275 and t = 50 /
        // 200 = 0.25.
        const double s = (dx * v.y - dy * v.x) / det, t = (u.x * dy - u.y * dx) / det;
        // Scales the fractions to the source rectangle. In the same example 0.275 * 4 = 1.1 and
        // 0.25 * 2 = 0.5 are floored to source pixel (1,0). A negative width or height makes the
        // sampling run the other way, which mirrors the image.
        const double sx = std::floor(source.x + s * source.width), sy = std::floor(source.y + t * source.height);
        // A source rectangle may reach beyond the image; such pixels are left alone. The test must
        // stand before the casts to size_t, which a negative value would not survive.
        if (sx < 0 || sy < 0 || sx >= picture.width || sy >= picture.height) return false;
        *out = picture.pixels[static_cast<size_t>(sy) * picture.width + static_cast<size_t>(sx)];
        return true;
    });
}

// Gives a zero rectangle for a null or disposed image instead of refusing it, because the callers
// work it out before draw_image has checked the image. The refusal then comes from there.
RectF whole(void* image) {
    if (!image || !tb_handle_is_live(image)) return {0, 0, 0, 0};
    return {0, 0, static_cast<double>(tbs::get_int(image, "Width")),
            static_cast<double>(tbs::get_int(image, "Height"))};
}

// The three corners draw_image expects, in its order: upper left, upper right, lower left. For
// (5,5,20,10) they are (5,5), (25,5) and (5,15).
std::vector<PointF> onto(const RectF& r) {
    return {{r.x, r.y}, {r.x + r.width, r.y}, {r.x, r.y + r.height}};
}

// The image's size serves twice, as the size of the target and as the source, so one image pixel
// takes one world unit. A world scale still enlarges it.
void image_at(void* self, void* image, PointF at) {
    const RectF size = whole(image);
    draw_image(self, image, onto({at.x, at.y, size.width, size.height}), size);
}

// Stretches the whole image into the rectangle, whatever their proportions.
void image_in(void* self, void* image, const RectF& dest) { draw_image(self, image, onto(dest), whole(image)); }

// The array is reported as "destPoints", unlike the "points" of the line and polygon calls. A null
// source means the whole image; the pointer is used during the call and not kept.
void image_onto(void* self, void* image, const char* m8, bool integral, const void* points, const RectF* source) {
    std::vector<PointF> dest;
    if (!require_argument(image, "image") || !tbgeo::read_points(m8, integral, points, &dest, "destPoints"))
        return;
    draw_image(self, image, dest, source ? *source : whole(image));
}

// Forms 000 to 003 take floating coordinates and 004 to 007 integer ones, in the same order: a
// point, x and y, a rectangle, four numbers.
void call_000_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawImage", self, a0, tbs::RecArg{"ShlPointFObject", a1});
    if (ready(call, self)) image_at(self, a0, point_of(a1, false));
}

void call_001_DrawImage(void* self, void* a0, float a1, float a2) {
    tbm::Call call(kGraphicsType, "call_001_DrawImage", self, a0, double(a1), double(a2));
    if (ready(call, self)) image_at(self, a0, {a1, a2});
}

void call_002_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_DrawImage", self, a0, tbs::RecArg{"ShlRectangleFObject", a1});
    if (ready(call, self)) image_in(self, a0, rect_of(a1, false));
}

void call_003_DrawImage(void* self, void* a0, float a1, float a2, float a3, float a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawImage", self, a0, double(a1), double(a2), double(a3), double(a4));
    if (ready(call, self)) image_in(self, a0, {a1, a2, a3, a4});
}

void call_004_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_004_DrawImage", self, a0, tbs::RecArg{"ShlPointObject", a1});
    if (ready(call, self)) image_at(self, a0, point_of(a1, true));
}

void call_005_DrawImage(void* self, void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_005_DrawImage", self, a0, a1, a2);
    if (ready(call, self)) image_at(self, a0, {double(a1), double(a2)});
}

void call_006_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_006_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    if (ready(call, self)) image_in(self, a0, rect_of(a1, true));
}

void call_007_DrawImage(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_007_DrawImage", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) image_in(self, a0, {double(a1), double(a2), double(a3), double(a4)});
}

// No source rectangle is given, so nullptr asks image_onto for the whole image.
void call_008_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_008_DrawImage", self, a0, tbs::ArrArg{kPointFRow, a1});
    if (ready(call, self)) image_onto(self, a0, kPointFRow, false, a1, nullptr);
}

void call_009_DrawImage(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_009_DrawImage", self, a0, tbs::ArrArg{kPointRow, a1});
    if (ready(call, self)) image_onto(self, a0, kPointRow, true, a1, nullptr);
}

// The source rectangle drawn at a point, at its own size.
void part_at(void* self, void* image, PointF at, const RectF& source) {
    // The target gets the size of the source rectangle, so the part is drawn unscaled. With the
    // source (8,8,16,16) drawn at (100,50), world point (100.5,50.5) samples image pixel (8,8).
    draw_image(self, image, onto({at.x, at.y, source.width, source.height}), source);
}

// The unit in a4 goes to the Call alone: the source rectangle is taken in pixels whatever it says.
// The same holds for the unit in the forms below.
void call_010_DrawImage(void* self, void* a0, float a1, float a2, const void* a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_010_DrawImage", self, a0, double(a1), double(a2),
                   tbs::RecArg{"ShlRectangleFObject", a3}, a4);
    if (ready(call, self)) part_at(self, a0, {a1, a2}, rect_of(a3, false));
}

void call_011_DrawImage(void* self, void* a0, int32_t a1, int32_t a2, const void* a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_011_DrawImage", self, a0, a1, a2, tbs::RecArg{"ShlRectangleObject", a3}, a4);
    if (ready(call, self)) part_at(self, a0, {double(a1), double(a2)}, rect_of(a3, true));
}

// Target and source may differ in size, which is what scales the part; onto() turns the target
// rectangle into its three corners.
void call_012_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_012_DrawImage", self, a0, tbs::RecArg{"ShlRectangleFObject", a1},
                   tbs::RecArg{"ShlRectangleFObject", a2}, a3);
    if (ready(call, self)) draw_image(self, a0, onto(rect_of(a1, false)), rect_of(a2, false));
}

void call_013_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_013_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1},
                   tbs::RecArg{"ShlRectangleObject", a2}, a3);
    if (ready(call, self)) draw_image(self, a0, onto(rect_of(a1, true)), rect_of(a2, true));
}

void call_014_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_014_DrawImage", self, a0, tbs::ArrArg{kPointFRow, a1},
                   tbs::RecArg{"ShlRectangleFObject", a2}, a3);
    // Held in a local because image_onto takes a pointer; it lives until the call below returns.
    const RectF source = rect_of(a2, false);
    if (ready(call, self)) image_onto(self, a0, kPointFRow, false, a1, &source);
}

// a4 takes part in the Call only; the pixels are drawn as in form 014.
void call_015_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3, void* a4) {
    tbm::Call call(kGraphicsType, "call_015_DrawImage", self, a0, tbs::ArrArg{kPointFRow, a1},
                   tbs::RecArg{"ShlRectangleFObject", a2}, a3, a4);
    const RectF source = rect_of(a2, false);
    if (ready(call, self)) image_onto(self, a0, kPointFRow, false, a1, &source);
}

void call_016_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_016_DrawImage", self, a0, tbs::ArrArg{kPointRow, a1},
                   tbs::RecArg{"ShlRectangleObject", a2}, a3);
    const RectF source = rect_of(a2, true);
    if (ready(call, self)) image_onto(self, a0, kPointRow, true, a1, &source);
}

void call_017_DrawImage(void* self, void* a0, const void* a1, const void* a2, int32_t a3, void* a4) {
    tbm::Call call(kGraphicsType, "call_017_DrawImage", self, a0, tbs::ArrArg{kPointRow, a1},
                   tbs::RecArg{"ShlRectangleObject", a2}, a3, a4);
    const RectF source = rect_of(a2, true);
    if (ready(call, self)) image_onto(self, a0, kPointRow, true, a1, &source);
}

// The four floats are the source rectangle as x, y, width and height, not as two corners.
void call_018_DrawImage(void* self, void* a0, const void* a1, float a2, float a3, float a4, float a5,
                        int32_t a6) {
    tbm::Call call(kGraphicsType, "call_018_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1},
                   double(a2), double(a3), double(a4), double(a5), a6);
    if (ready(call, self)) draw_image(self, a0, onto(rect_of(a1, true)), {a2, a3, a4, a5});
}

void call_019_DrawImage(void* self, void* a0, const void* a1, float a2, float a3, float a4, float a5,
                        int32_t a6, void* a7) {
    tbm::Call call(kGraphicsType, "call_019_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1},
                   double(a2), double(a3), double(a4), double(a5), a6, a7);
    if (ready(call, self)) draw_image(self, a0, onto(rect_of(a1, true)), {a2, a3, a4, a5});
}

// The same as form 018 with integers, which convert to doubles exactly, so the sampling is the
// same for equal values.
void call_020_DrawImage(void* self, void* a0, const void* a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                        int32_t a6) {
    tbm::Call call(kGraphicsType, "call_020_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1}, a2, a3,
                   a4, a5, a6);
    if (ready(call, self))
        draw_image(self, a0, onto(rect_of(a1, true)), {double(a2), double(a3), double(a4), double(a5)});
}

void call_021_DrawImage(void* self, void* a0, const void* a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                        int32_t a6, void* a7) {
    tbm::Call call(kGraphicsType, "call_021_DrawImage", self, a0, tbs::RecArg{"ShlRectangleObject", a1}, a2, a3,
                   a4, a5, a6, a7);
    if (ready(call, self))
        draw_image(self, a0, onto(rect_of(a1, true)), {double(a2), double(a3), double(a4), double(a5)});
}

void call_000_DrawImageUnscaled(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_000_DrawImageUnscaled", self, a0, tbs::RecArg{"ShlPointObject", a1});
    if (ready(call, self)) image_at(self, a0, point_of(a1, true));
}

void call_001_DrawImageUnscaled(void* self, void* a0, int32_t a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_DrawImageUnscaled", self, a0, a1, a2);
    if (ready(call, self)) image_at(self, a0, {double(a1), double(a2)});
}

// Of the rectangle the corner alone counts: the image is drawn there at its own size and is
// neither scaled to the width and height nor cut off at them.
void call_002_DrawImageUnscaled(void* self, void* a0, const void* a1) {
    tbm::Call call(kGraphicsType, "call_002_DrawImageUnscaled", self, a0, tbs::RecArg{"ShlRectangleObject", a1});
    const RectF r = rect_of(a1, true);
    if (ready(call, self)) image_at(self, a0, {r.x, r.y});
}

// a3 and a4, the width and height, go to the Call and have no influence on the drawing, as in the
// record form above.
void call_003_DrawImageUnscaled(void* self, void* a0, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
    tbm::Call call(kGraphicsType, "call_003_DrawImageUnscaled", self, a0, a1, a2, a3, a4);
    if (ready(call, self)) image_at(self, a0, {double(a1), double(a2)});
}

// ---------------------------------------------------------------------------
// The surface: made from an image, its world transform and what it answers

void* call_000_FromImage(void* a0) {
    tbm::Call call(kGraphicsType, "call_000_FromImage", a0);
    // A call that threw gives null, unless despite_throw says that this member is to go on all the
    // same. The members that return an object follow this pattern, in place of ready(), which
    // stops at any throw.
    if (call.threw() && !tbs::despite_throw(kGraphicsType, "call_000_FromImage")) return nullptr;
    // A scripted result is handed out before the image is looked at, so a script can answer even
    // for a null image.
    if (tb_scripted_result(kGraphicsType, "FromImage") != nullptr)
        return tbs::result_object(kGraphicsType, "FromImage", kGraphics);
    if (!a0) {
        tbm::null_argument("image");
        return nullptr;
    }
    if (!tbm::require_live(a0)) return nullptr;
    void* self = tb_object_new(kGraphics, 0);
    // The image is kept as a property, and this is the link everything else goes by: Canvas draws
    // on it, surface_intact asks whether it was disposed and visible_clip takes its size.
    tbs::put_object(self, "Image", a0);
    tbs::put(self, "PageUnit", static_cast<int64_t>(1));  // GraphicsUnit.Display
    // Starts with the identity, so world and device coordinates agree until a transform is set. No
    // clip is stored, and load_area reads that as infinite.
    tbgeo::keep_matrix(self, Affine());
    return self;
}

// Takes the caller's Call, as that one carries the member's own name. A refused call gives 0 next
// to the exception, not 96.
float get_Dpi(const tbm::Call& call, void* self) { return ready(call, self) ? 96.0f : 0.0f; }

float get_DpiX(void* self) {
    tbm::Call call(kGraphicsType, "get_DpiX", self);
    return get_Dpi(call, self);
}

float get_DpiY(void* self) {
    tbm::Call call(kGraphicsType, "get_DpiY", self);
    return get_Dpi(call, self);
}

float get_PageScale(void* self) {
    tbm::Call call(kGraphicsType, "get_PageScale", self);
    if (!ready(call, self)) return 0.0f;
    // The scale is 1 as long as the property was never kept. The kind is asked first, so that an
    // absent value isn't mistaken for a stored number.
    return tb_prop_kind(self, "PageScale") == TB_VAL_ABSENT ? 1.0f
                                                            : static_cast<float>(tbs::get_double(self, "PageScale"));
}

// The world transform: a new matrix of its elements on each read.
void* get_Transform(void* self) {
    tbm::Call call(kGraphicsType, "get_Transform", self);
    if ((call.threw() && !tbs::despite_throw(kGraphicsType, "get_Transform")) || !tbm::require_live(self))
        return nullptr;
    // The caller gets a copy of the elements. Changing that matrix leaves the Graphics as it is
    // until the matrix is assigned back through set_Transform.
    void* matrix = tb_object_new(kMatrix, 0);
    tbgeo::keep_matrix(matrix, tbgeo::load_matrix(self));
    return matrix;
}

void set_Transform(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "set_Transform", self, a0);
    // Copies the elements, so later changes of a0 don't reach the Graphics. The determinant is not
    // tested here, so a matrix without an inverse can be kept; Canvas::paint and back_of fall back
    // on the identity for it.
    if (ready(call, self) && require_argument(a0, "value")) tbgeo::keep_matrix(self, tbgeo::load_matrix(a0));
}

// The shared end of translate, scale, rotate and multiply. Order 0 applies op before the world
// transform and 1 after it: in a world scaled by 2, translating by (10,0) takes the point (1,0) to
// (22,0) with order 0 and to (12,0) with order 1.
void transform_by(void* self, const Affine& op, int32_t order) {
    // An operation that flattens the plane, such as a scale of (0,1), is refused before anything
    // is stored, and the transform stays as it was.
    if (op.determinant() == 0) {
        tbimg::invalid_parameter();
        return;
    }
    tbgeo::combine(self, op, order);
}

// The overloads without an order pass 0, prepend, so the newest operation is the first one a point
// goes through.
void call_000_TranslateTransform(void* self, float a0, float a1) {
    tbm::Call call(kGraphicsType, "call_000_TranslateTransform", self, double(a0), double(a1));
    if (ready(call, self)) transform_by(self, tbgeo::translation(a0, a1), 0);
}

void call_001_TranslateTransform(void* self, float a0, float a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_TranslateTransform", self, double(a0), double(a1), a2);
    if (ready(call, self)) transform_by(self, tbgeo::translation(a0, a1), a2);
}

void call_000_ScaleTransform(void* self, float a0, float a1) {
    tbm::Call call(kGraphicsType, "call_000_ScaleTransform", self, double(a0), double(a1));
    if (ready(call, self)) transform_by(self, tbgeo::scaling(a0, a1), 0);
}

void call_001_ScaleTransform(void* self, float a0, float a1, int32_t a2) {
    tbm::Call call(kGraphicsType, "call_001_ScaleTransform", self, double(a0), double(a1), a2);
    if (ready(call, self)) transform_by(self, tbgeo::scaling(a0, a1), a2);
}

// The angle is in degrees, as tbgeo::rotation takes it.
void call_000_RotateTransform(void* self, float a0) {
    tbm::Call call(kGraphicsType, "call_000_RotateTransform", self, double(a0));
    if (ready(call, self)) transform_by(self, tbgeo::rotation(a0), 0);
}

void call_001_RotateTransform(void* self, float a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_001_RotateTransform", self, double(a0), a1);
    if (ready(call, self)) transform_by(self, tbgeo::rotation(a0), a1);
}

// The elements of a0 are read at the moment of the call. Unlike set_Transform, this route does
// refuse a matrix with determinant 0, through transform_by.
void call_000_MultiplyTransform(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "call_000_MultiplyTransform", self, a0);
    if (ready(call, self) && require_argument(a0, "matrix")) transform_by(self, tbgeo::load_matrix(a0), 0);
}

void call_001_MultiplyTransform(void* self, void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_001_MultiplyTransform", self, a0, a1);
    if (ready(call, self) && require_argument(a0, "matrix")) transform_by(self, tbgeo::load_matrix(a0), a1);
}

// Resets the transform alone. The clip is kept in device coordinates, so it stays in place on the
// surface and reads differently through get_Clip afterwards.
void call_000_ResetTransform(void* self) {
    tbm::Call call(kGraphicsType, "call_000_ResetTransform", self);
    if (ready(call, self)) tbgeo::keep_matrix(self, Affine());
}

// ---------------------------------------------------------------------------
// The clip and what is visible. The clip is kept as a region's shape
// (tbgeo::Area) under "Clip.", in device coordinates as the library keeps
// it: a clip given in world coordinates is mapped by the world transform of
// the time, and read back (`Clip`, `ClipBounds`) through the current one;
// infinite until set. The visible clip is the clip within the surface, the
// image's pixels from (0, 0) to (width, height); a Graphics with no image,
// or whose image was disposed, shows nothing. A point is visible when its
// device point lies in the visible clip, a rectangle when the rectangle
// around its mapped corners shares some of its surface with it (a
// rectangle holds a point from its left edge up to its right one, that
// edge excluded). A null argument leaves the clip as it was. The clip
// changes what is visible only: drawing is not clipped.

const char kClip[] = "Clip.";

// Every reader and writer of the clip goes through these two functions, which keep the property
// prefix the same for both.
tbgeo::Area clip_of(void* self) { return tbgeo::load_area(self, kClip); }
void keep_clip(void* self, const tbgeo::Area& a) { tbgeo::keep_area(self, a, kClip); }

// The inverse of the world transform (the identity for one that has none).
Affine back_of(const Affine& world) { return world.determinant() != 0 ? world.inverted() : Affine(); }

// A shape given in world coordinates, in device ones.
tbgeo::Area on_device(void* self, const tbgeo::Area& world) {
    // Uses the world transform of this moment. A transform set later doesn't move a clip already
    // stored.
    return tbgeo::mapped(world, tbgeo::load_matrix(self));
}

// Combines the clip with a shape in device coordinates by a CombineMode
// (Replace, Intersect, Union, Xor, Exclude, Complement); another mode is
// the native layer's ArgumentException.
void combine_clip(void* self, const tbgeo::Area& device, int32_t mode) {
    // Tested before the cast below, which would otherwise turn a stray number into an Operation
    // that doesn't exist. The clip is left unchanged.
    if (mode < 0 || mode > 5) {
        tbimg::invalid_parameter();
        return;
    }
    // Mode 0 replaces and needs no old clip. The others are one above the Operation of the same
    // meaning: 1 intersects (kIntersect is 0), 4 excludes (kExclude is 3), 5 complements
    // (kComplement is 4). Reordering the enum in geometry.hpp would break this silently.
    keep_clip(self, mode == 0 ? device
                              : tbgeo::combine_areas(clip_of(self), device, static_cast<tbgeo::Operation>(mode - 1)));
}

// Under a rotated world the stored clip is the upright rectangle around the turned one, since a
// shape can hold nothing finer.
void clip_rect(void* self, const RectF& r, int32_t mode) {
    combine_clip(self, on_device(self, tbgeo::area_of_rect(r)), mode);
}

// A Graphics, path or region argument: its clip or shape, when it is there.
void clip_graphics(void* self, void* other, int32_t mode) {
    // The other Graphics' clip is in device coordinates already and is taken without mapping,
    // unlike paths and regions. With a null argument the mode isn't looked at either, so a wrong
    // mode raises nothing then.
    if (other && tbm::require_live(other)) combine_clip(self, clip_of(other), mode);
}

void clip_path(void* self, void* path, int32_t mode) {
    // The path counts as the rectangle around its points. A path without points is an empty shape,
    // and replacing the clip with it hides everything.
    if (path && tbm::require_live(path)) combine_clip(self, on_device(self, tbgeo::area_of_path(path)), mode);
}

void clip_region(void* self, void* region, int32_t mode) {
    // A region holds world coordinates and its own shape sits under the empty prefix, which is why
    // load_area is called without kClip here.
    if (region && tbm::require_live(region)) combine_clip(self, on_device(self, tbgeo::load_area(region)), mode);
}

// Modes for combine_clip, not Operations: each of the two set operations is one above its value in
// the enum.
constexpr int32_t kReplace = 0, kIntersectMode = 1, kExcludeMode = 4;

// SetClip's forms by argument: 000 and 001 take a Graphics, 002 and 003 an integer rectangle, 004
// and 005 a floating one, 006 and 007 a path, 008 a region. The forms without a mode replace the
// clip.
void call_000_SetClip(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "call_000_SetClip", self, a0);
    if (ready(call, self)) clip_graphics(self, a0, kReplace);
}

void call_001_SetClip(void* self, void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_001_SetClip", self, a0, static_cast<int64_t>(a1));
    if (ready(call, self)) clip_graphics(self, a0, a1);
}

void call_002_SetClip(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_002_SetClip", self, tbs::RecArg{"ShlRectangleObject", a0});
    if (ready(call, self)) clip_rect(self, rect_of(a0, true), kReplace);
}

void call_003_SetClip(void* self, const void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_003_SetClip", self, tbs::RecArg{"ShlRectangleObject", a0},
                   static_cast<int64_t>(a1));
    if (ready(call, self)) clip_rect(self, rect_of(a0, true), a1);
}

void call_004_SetClip(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_004_SetClip", self, tbs::RecArg{"ShlRectangleFObject", a0});
    if (ready(call, self)) clip_rect(self, rect_of(a0, false), kReplace);
}

void call_005_SetClip(void* self, const void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_005_SetClip", self, tbs::RecArg{"ShlRectangleFObject", a0},
                   static_cast<int64_t>(a1));
    if (ready(call, self)) clip_rect(self, rect_of(a0, false), a1);
}

void call_006_SetClip(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "call_006_SetClip", self, a0);
    if (ready(call, self)) clip_path(self, a0, kReplace);
}

void call_007_SetClip(void* self, void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_007_SetClip", self, a0, static_cast<int64_t>(a1));
    if (ready(call, self)) clip_path(self, a0, a1);
}

// The region form has no overload without a mode; replacing by a region is also what set_Clip
// does.
void call_008_SetClip(void* self, void* a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_008_SetClip", self, a0, static_cast<int64_t>(a1));
    if (ready(call, self)) clip_region(self, a0, a1);
}

// Intersecting an infinite clip, the state before any clip is set, leaves the rectangle itself.
void call_000_IntersectClip(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_000_IntersectClip", self, tbs::RecArg{"ShlRectangleObject", a0});
    if (ready(call, self)) clip_rect(self, rect_of(a0, true), kIntersectMode);
}

void call_001_IntersectClip(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_001_IntersectClip", self, tbs::RecArg{"ShlRectangleFObject", a0});
    if (ready(call, self)) clip_rect(self, rect_of(a0, false), kIntersectMode);
}

void call_002_IntersectClip(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "call_002_IntersectClip", self, a0);
    if (ready(call, self)) clip_region(self, a0, kIntersectMode);
}

// The result is again a single rectangle at most, so excluding a piece from the middle of the clip
// leaves the clip as it was.
void call_000_ExcludeClip(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_000_ExcludeClip", self, tbs::RecArg{"ShlRectangleObject", a0});
    if (ready(call, self)) clip_rect(self, rect_of(a0, true), kExcludeMode);
}

void call_001_ExcludeClip(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "call_001_ExcludeClip", self, a0);
    if (ready(call, self)) clip_region(self, a0, kExcludeMode);
}

// The clip moved by an offset in world units.
void translate_clip(void* self, double dx, double dy) {
    tbgeo::Area a = clip_of(self);
    // Everything and nothing have no position to move, so they stay as they are.
    if (a.extent != tbgeo::kRect) return;
    const Affine world = tbgeo::load_matrix(self);
    // The offset is a direction, not a point, so the translation of the world (m[4] and m[5]) is
    // left out. In a world scaled by 2 and moved by 100, an offset of (5,0) moves the clip by 10
    // device pixels, not by 110.
    a.rect.x += world.m[0] * dx + world.m[2] * dy;
    a.rect.y += world.m[1] * dx + world.m[3] * dy;
    keep_clip(self, a);
}

void call_000_TranslateClip(void* self, float a0, float a1) {
    tbm::Call call(kGraphicsType, "call_000_TranslateClip", self, double(a0), double(a1));
    if (ready(call, self)) translate_clip(self, a0, a1);
}

void call_001_TranslateClip(void* self, int32_t a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_001_TranslateClip", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1));
    if (ready(call, self)) translate_clip(self, a0, a1);
}

void call_000_ResetClip(void* self) {
    tbm::Call call(kGraphicsType, "call_000_ResetClip", self);
    // A default Area is infinite, the same state as a Graphics whose clip was never set.
    if (ready(call, self)) keep_clip(self, tbgeo::Area());
}

// The clip in world coordinates: a new Region on each read.
void* get_Clip(void* self) {
    tbm::Call call(kGraphicsType, "get_Clip", self);
    if ((call.threw() && !tbs::despite_throw(kGraphicsType, "get_Clip")) || !tbm::require_live(self))
        return nullptr;
    // Maps the device clip back through the current transform. After a rotation the result can be
    // larger than what was set: a 10 by 10 clip set under 45 degrees is kept as a box of about
    // 14.1, and reading it back puts a box of 20 around that.
    return tbgeo::region_new(tbgeo::mapped(clip_of(self), back_of(tbgeo::load_matrix(self))));
}

// Shares clip_region with SetClip, so a null region is ignored here and raises nothing.
void set_Clip(void* self, void* a0) {
    tbm::Call call(kGraphicsType, "set_Clip", self, a0);
    if (ready(call, self)) clip_region(self, a0, kReplace);
}

void write_bounds(void* out, const tbgeo::Area& device, void* self) {
    const RectF r = tbgeo::area_bounds(tbgeo::mapped(device, back_of(tbgeo::load_matrix(self))));
    // The bounds are copied as bytes, because out is an untyped pointer to the caller's record,
    // which must have room for a RectF.
    std::memcpy(out, &r, sizeof r);
}

void get_ClipBounds(void* self, void* out) {
    tbm::Call call(kGraphicsType, "get_ClipBounds", self, tbm::Ptr{out});
    // The record must arrive zeroed. A refused call then leaves it untouched, and the caller reads
    // an empty rectangle.
    tbs::expect_zeroed(out, sizeof(RectF));
    if (ready(call, self)) write_bounds(out, clip_of(self), self);
}

// The clip within the surface, in device coordinates.
tbgeo::Area visible_clip(void* self) {
    void* image = tb_prop_object(self, "Image");
    const bool there = image && !tb_handle_is_disposed(image);
    // whole() needs the handle, so it has to run before the handle is freed on the next line. No
    // image, or a disposed one, makes a rectangle without surface, so that nothing is visible.
    const tbgeo::Area surface = tbgeo::area_of_rect(there ? whole(image) : RectF{0, 0, 0, 0});
    if (image) tb_handle_free(image);
    // Intersecting an infinite clip with the surface gives the surface, so an unset clip needs no
    // case of its own. The stored clip isn't changed by this.
    return tbgeo::combine_areas(clip_of(self), surface, tbgeo::kIntersect);
}

void get_VisibleClipBounds(void* self, void* out) {
    tbm::Call call(kGraphicsType, "get_VisibleClipBounds", self, tbm::Ptr{out});
    tbs::expect_zeroed(out, sizeof(RectF));
    if (ready(call, self)) write_bounds(out, visible_clip(self), self);
}

bool point_visible(const tbm::Call& call, void* self, PointF p) {
    if (!ready(call, self)) return false;
    // The point is taken to device coordinates, since the clip and the surface are kept there. On
    // a surface 100 wide under the identity, x = 0 and x = 99.9 are visible and x = 100 is not.
    const bool seen = visible_clip(self).contains(tbgeo::load_matrix(self).apply(p));
    // The answer found goes through result_int, under the one name "IsVisible" that the point and
    // rectangle forms share, whatever their number.
    return tbs::result_int(kGraphicsType, "IsVisible", seen) != 0;
}

bool rect_visible(const tbm::Call& call, void* self, const RectF& r) {
    if (!ready(call, self)) return false;
    // Tests the box around the mapped rectangle, so under a rotation a rectangle may count as
    // visible when only a corner of that box touches the clip. One of no width or height is never
    // visible.
    const bool seen = visible_clip(self).meets(tbgeo::area_bounds(on_device(self, tbgeo::area_of_rect(r))));
    return tbs::result_int(kGraphicsType, "IsVisible", seen) != 0;
}

bool call_000_IsVisible(void* self, int32_t a0, int32_t a1) {
    tbm::Call call(kGraphicsType, "call_000_IsVisible", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1));
    return point_visible(call, self, {double(a0), double(a1)});
}

bool call_001_IsVisible(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_001_IsVisible", self, tbs::RecArg{"ShlPointObject", a0});
    return point_visible(call, self, point_of(a0, true));
}

bool call_002_IsVisible(void* self, float a0, float a1) {
    tbm::Call call(kGraphicsType, "call_002_IsVisible", self, double(a0), double(a1));
    return point_visible(call, self, {a0, a1});
}

bool call_003_IsVisible(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_003_IsVisible", self, tbs::RecArg{"ShlPointFObject", a0});
    return point_visible(call, self, point_of(a0, false));
}

// The four integers are x, y, width and height. The forms with two values or a point record ask
// for a point; those with four or a rectangle record ask for a rectangle.
bool call_004_IsVisible(void* self, int32_t a0, int32_t a1, int32_t a2, int32_t a3) {
    tbm::Call call(kGraphicsType, "call_004_IsVisible", self, static_cast<int64_t>(a0), static_cast<int64_t>(a1),
                   static_cast<int64_t>(a2), static_cast<int64_t>(a3));
    return rect_visible(call, self, {double(a0), double(a1), double(a2), double(a3)});
}

bool call_005_IsVisible(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_005_IsVisible", self, tbs::RecArg{"ShlRectangleObject", a0});
    return rect_visible(call, self, rect_of(a0, true));
}

bool call_006_IsVisible(void* self, float a0, float a1, float a2, float a3) {
    tbm::Call call(kGraphicsType, "call_006_IsVisible", self, double(a0), double(a1), double(a2), double(a3));
    return rect_visible(call, self, {a0, a1, a2, a3});
}

bool call_007_IsVisible(void* self, const void* a0) {
    tbm::Call call(kGraphicsType, "call_007_IsVisible", self, tbs::RecArg{"ShlRectangleFObject", a0});
    return rect_visible(call, self, rect_of(a0, false));
}

// The second table for the Graphics type, with the members that draw, transform, clip or answer. A
// function written above has no effect on callers until it has an entry here or in the first
// table.
TB_BINDING_OVERRIDE(kGraphicsType, {
    {"call_000_DrawLine", tbm::entry<&call_000_DrawLine>()},
    {"call_001_DrawLine", tbm::entry<&call_001_DrawLine>()},
    {"call_002_DrawLine", tbm::entry<&call_002_DrawLine>()},
    {"call_003_DrawLine", tbm::entry<&call_003_DrawLine>()},
    {"call_000_DrawLines", tbm::entry<&call_000_DrawLines>()},
    {"call_001_DrawLines", tbm::entry<&call_001_DrawLines>()},
    {"call_000_DrawPolygon", tbm::entry<&call_000_DrawPolygon>()},
    {"call_001_DrawPolygon", tbm::entry<&call_001_DrawPolygon>()},
    {"call_000_FillPolygon", tbm::entry<&call_000_FillPolygon>()},
    {"call_001_FillPolygon", tbm::entry<&call_001_FillPolygon>()},
    {"call_002_FillPolygon", tbm::entry<&call_002_FillPolygon>()},
    {"call_003_FillPolygon", tbm::entry<&call_003_FillPolygon>()},
    {"call_000_DrawRectangle", tbm::entry<&call_000_DrawRectangle>()},
    {"call_001_DrawRectangle", tbm::entry<&call_001_DrawRectangle>()},
    {"call_002_DrawRectangle", tbm::entry<&call_002_DrawRectangle>()},
    {"call_000_FillRectangle", tbm::entry<&call_000_FillRectangle>()},
    {"call_001_FillRectangle", tbm::entry<&call_001_FillRectangle>()},
    {"call_002_FillRectangle", tbm::entry<&call_002_FillRectangle>()},
    {"call_003_FillRectangle", tbm::entry<&call_003_FillRectangle>()},
    {"call_000_DrawRectangles", tbm::entry<&call_000_DrawRectangles>()},
    {"call_001_DrawRectangles", tbm::entry<&call_001_DrawRectangles>()},
    {"call_000_FillRectangles", tbm::entry<&call_000_FillRectangles>()},
    {"call_001_FillRectangles", tbm::entry<&call_001_FillRectangles>()},
    {"call_000_DrawEllipse", tbm::entry<&call_000_DrawEllipse>()},
    {"call_001_DrawEllipse", tbm::entry<&call_001_DrawEllipse>()},
    {"call_002_DrawEllipse", tbm::entry<&call_002_DrawEllipse>()},
    {"call_003_DrawEllipse", tbm::entry<&call_003_DrawEllipse>()},
    {"call_000_FillEllipse", tbm::entry<&call_000_FillEllipse>()},
    {"call_001_FillEllipse", tbm::entry<&call_001_FillEllipse>()},
    {"call_002_FillEllipse", tbm::entry<&call_002_FillEllipse>()},
    {"call_003_FillEllipse", tbm::entry<&call_003_FillEllipse>()},
    {"call_000_DrawPath", tbm::entry<&call_000_DrawPath>()},
    {"call_000_FillPath", tbm::entry<&call_000_FillPath>()},
    {"call_000_FillRegion", tbm::entry<&call_000_FillRegion>()},
    {"call_000_Clear", tbm::entry<&call_000_Clear>()},
    {"call_000_DrawImage", tbm::entry<&call_000_DrawImage>()},
    {"call_001_DrawImage", tbm::entry<&call_001_DrawImage>()},
    {"call_002_DrawImage", tbm::entry<&call_002_DrawImage>()},
    {"call_003_DrawImage", tbm::entry<&call_003_DrawImage>()},
    {"call_004_DrawImage", tbm::entry<&call_004_DrawImage>()},
    {"call_005_DrawImage", tbm::entry<&call_005_DrawImage>()},
    {"call_006_DrawImage", tbm::entry<&call_006_DrawImage>()},
    {"call_007_DrawImage", tbm::entry<&call_007_DrawImage>()},
    {"call_008_DrawImage", tbm::entry<&call_008_DrawImage>()},
    {"call_009_DrawImage", tbm::entry<&call_009_DrawImage>()},
    {"call_010_DrawImage", tbm::entry<&call_010_DrawImage>()},
    {"call_011_DrawImage", tbm::entry<&call_011_DrawImage>()},
    {"call_012_DrawImage", tbm::entry<&call_012_DrawImage>()},
    {"call_013_DrawImage", tbm::entry<&call_013_DrawImage>()},
    {"call_014_DrawImage", tbm::entry<&call_014_DrawImage>()},
    {"call_015_DrawImage", tbm::entry<&call_015_DrawImage>()},
    {"call_016_DrawImage", tbm::entry<&call_016_DrawImage>()},
    {"call_017_DrawImage", tbm::entry<&call_017_DrawImage>()},
    {"call_018_DrawImage", tbm::entry<&call_018_DrawImage>()},
    {"call_019_DrawImage", tbm::entry<&call_019_DrawImage>()},
    {"call_020_DrawImage", tbm::entry<&call_020_DrawImage>()},
    {"call_021_DrawImage", tbm::entry<&call_021_DrawImage>()},
    {"call_000_DrawImageUnscaled", tbm::entry<&call_000_DrawImageUnscaled>()},
    {"call_001_DrawImageUnscaled", tbm::entry<&call_001_DrawImageUnscaled>()},
    {"call_002_DrawImageUnscaled", tbm::entry<&call_002_DrawImageUnscaled>()},
    {"call_003_DrawImageUnscaled", tbm::entry<&call_003_DrawImageUnscaled>()},
    {"call_000_FromImage", tbm::entry<&call_000_FromImage>()},
    {"get_DpiX", tbm::entry<&get_DpiX>()},
    {"get_DpiY", tbm::entry<&get_DpiY>()},
    {"get_PageScale", tbm::entry<&get_PageScale>()},
    {"get_Transform", tbm::entry<&get_Transform>()},
    {"set_Transform", tbm::entry<&set_Transform>()},
    {"call_000_TranslateTransform", tbm::entry<&call_000_TranslateTransform>()},
    {"call_001_TranslateTransform", tbm::entry<&call_001_TranslateTransform>()},
    {"call_000_ScaleTransform", tbm::entry<&call_000_ScaleTransform>()},
    {"call_001_ScaleTransform", tbm::entry<&call_001_ScaleTransform>()},
    {"call_000_RotateTransform", tbm::entry<&call_000_RotateTransform>()},
    {"call_001_RotateTransform", tbm::entry<&call_001_RotateTransform>()},
    {"call_000_MultiplyTransform", tbm::entry<&call_000_MultiplyTransform>()},
    {"call_001_MultiplyTransform", tbm::entry<&call_001_MultiplyTransform>()},
    {"call_000_ResetTransform", tbm::entry<&call_000_ResetTransform>()},
    {"call_000_SetClip", tbm::entry<&call_000_SetClip>()},
    {"call_001_SetClip", tbm::entry<&call_001_SetClip>()},
    {"call_002_SetClip", tbm::entry<&call_002_SetClip>()},
    {"call_003_SetClip", tbm::entry<&call_003_SetClip>()},
    {"call_004_SetClip", tbm::entry<&call_004_SetClip>()},
    {"call_005_SetClip", tbm::entry<&call_005_SetClip>()},
    {"call_006_SetClip", tbm::entry<&call_006_SetClip>()},
    {"call_007_SetClip", tbm::entry<&call_007_SetClip>()},
    {"call_008_SetClip", tbm::entry<&call_008_SetClip>()},
    {"call_000_IntersectClip", tbm::entry<&call_000_IntersectClip>()},
    {"call_001_IntersectClip", tbm::entry<&call_001_IntersectClip>()},
    {"call_002_IntersectClip", tbm::entry<&call_002_IntersectClip>()},
    {"call_000_ExcludeClip", tbm::entry<&call_000_ExcludeClip>()},
    {"call_001_ExcludeClip", tbm::entry<&call_001_ExcludeClip>()},
    {"call_000_TranslateClip", tbm::entry<&call_000_TranslateClip>()},
    {"call_001_TranslateClip", tbm::entry<&call_001_TranslateClip>()},
    {"call_000_ResetClip", tbm::entry<&call_000_ResetClip>()},
    {"get_Clip", tbm::entry<&get_Clip>()},
    {"set_Clip", tbm::entry<&set_Clip>()},
    {"get_ClipBounds", tbm::entry<&get_ClipBounds>()},
    {"get_VisibleClipBounds", tbm::entry<&get_VisibleClipBounds>()},
    {"call_000_IsVisible", tbm::entry<&call_000_IsVisible>()},
    {"call_001_IsVisible", tbm::entry<&call_001_IsVisible>()},
    {"call_002_IsVisible", tbm::entry<&call_002_IsVisible>()},
    {"call_003_IsVisible", tbm::entry<&call_003_IsVisible>()},
    {"call_004_IsVisible", tbm::entry<&call_004_IsVisible>()},
    {"call_005_IsVisible", tbm::entry<&call_005_IsVisible>()},
    {"call_006_IsVisible", tbm::entry<&call_006_IsVisible>()},
    {"call_007_IsVisible", tbm::entry<&call_007_IsVisible>()},
});

// ---------------------------------------------------------------------------
// Pens and brushes keep what they are made of

// A pen of a colour or a brush is one unit wide.
void* pen_ctor_000(const void* a0) {
    // The Call is made with the constructor's name, and the same name goes to despite_throw; if
    // the two differed, the scripted behaviour would be looked up for another constructor.
    tbm::Call call(kPenType, "ctor_000_Pen", tbs::ColorArg{a0});
    if (call.threw() && !tbs::despite_throw(kPenType, "ctor_000_Pen")) return nullptr;
    void* self = tb_object_new(kPen, 0);
    // Copies the whole Color record and not just its ARGB value, which is how colour_property
    // reads it back when the pen draws.
    tbs::put_record(self, "Color", a0, sizeof(tbrec::Color));
    tbs::put(self, "Width", 1.0);
    return self;
}

// A pen of a brush: ArgumentNullException for the null brush.
void* pen_of_brush(void* brush, double width) {
    if (!require_argument(brush, "brush")) return nullptr;
    void* self = tb_object_new(kPen, 0);
    // Keeps the brush itself, so paint_of_pen can draw the line with a hatch or a gradient too. No
    // "Color" is stored for such a pen.
    tbs::put_object(self, "Brush", brush);
    // The width is kept as given, even when it is 0 or negative; paint_of_pen turns such a width
    // into 1 when the pen draws.
    tbs::put(self, "Width", width);
    return self;
}

void* pen_ctor_002(void* a0) {
    tbm::Call call(kPenType, "ctor_002_Pen", a0);
    if (call.threw() && !tbs::despite_throw(kPenType, "ctor_002_Pen")) return nullptr;
    return pen_of_brush(a0, 1.0);
}

// The float is widened to a double, the form in which "Width" is kept and read.
void* pen_ctor_003(void* a0, float a1) {
    tbm::Call call(kPenType, "ctor_003_Pen", a0, static_cast<double>(a1));
    if (call.threw() && !tbs::despite_throw(kPenType, "ctor_003_Pen")) return nullptr;
    return pen_of_brush(a0, a1);
}

TB_BINDING_OVERRIDE(kPenType, {
    {"ctor_000_Pen", tbm::entry<&pen_ctor_000>()},
    {"ctor_002_Pen", tbm::entry<&pen_ctor_002>()},
    {"ctor_003_Pen", tbm::entry<&pen_ctor_003>()},
});

// A texture brush keeps its image and its wrap mode (WrapMode.Tile unless
// given): ArgumentNullException for the null image, ObjectDisposedException
// for a disposed one.
const char kTextureType[] = "WrpNs_System.WrpNs_Drawing.WrpCs_TextureB_F9278296";
// The managed name that new texture brushes are created under; kTextureType above is the key of
// their overrides.
const char kTexture[] = "System.Drawing.TextureBrush";

// Shared by the eight constructors. method is the name to ask despite_throw about, so each one has
// to pass the name it gave its own Call. The image is checked after that, before the object
// exists, so a refusal leaves nothing to free.
void* texture(const tbm::Call& call, const char* method, void* image, int32_t wrap_mode) {
    if ((call.threw() && !tbs::despite_throw(kTextureType, method)) || !require_argument(image, "image"))
        return nullptr;
    void* self = tb_object_new(kTexture, 0);
    tbs::put_object(self, "Image", image);
    tbs::put(self, "WrapMode", static_cast<int64_t>(wrap_mode));
    return self;
}

void* texture_ctor_000(void* a0) {
    tbm::Call call(kTextureType, "ctor_000_TextureBrush", a0);
    return texture(call, "ctor_000_TextureBrush", a0, 0);
}

void* texture_ctor_001(void* a0, int32_t a1) {
    tbm::Call call(kTextureType, "ctor_001_TextureBrush", a0, a1);
    return texture(call, "ctor_001_TextureBrush", a0, a1);
}

// The rectangle is part of the Call but is not kept in the brush; the same goes for the rectangles
// and the further object argument of the forms below.
void* texture_ctor_002(void* a0, int32_t a1, const void* a2) {
    tbm::Call call(kTextureType, "ctor_002_TextureBrush", a0, a1, tbs::RecArg{"ShlRectangleFObject", a2});
    return texture(call, "ctor_002_TextureBrush", a0, a1);
}

void* texture_ctor_003(void* a0, int32_t a1, const void* a2) {
    tbm::Call call(kTextureType, "ctor_003_TextureBrush", a0, a1, tbs::RecArg{"ShlRectangleObject", a2});
    return texture(call, "ctor_003_TextureBrush", a0, a1);
}

// The forms without a wrap mode pass 0, the same value as form 000.
void* texture_ctor_004(void* a0, const void* a1) {
    tbm::Call call(kTextureType, "ctor_004_TextureBrush", a0, tbs::RecArg{"ShlRectangleFObject", a1});
    return texture(call, "ctor_004_TextureBrush", a0, 0);
}

void* texture_ctor_005(void* a0, const void* a1, void* a2) {
    tbm::Call call(kTextureType, "ctor_005_TextureBrush", a0, tbs::RecArg{"ShlRectangleFObject", a1}, a2);
    return texture(call, "ctor_005_TextureBrush", a0, 0);
}

void* texture_ctor_006(void* a0, const void* a1) {
    tbm::Call call(kTextureType, "ctor_006_TextureBrush", a0, tbs::RecArg{"ShlRectangleObject", a1});
    return texture(call, "ctor_006_TextureBrush", a0, 0);
}

void* texture_ctor_007(void* a0, const void* a1, void* a2) {
    tbm::Call call(kTextureType, "ctor_007_TextureBrush", a0, tbs::RecArg{"ShlRectangleObject", a1}, a2);
    return texture(call, "ctor_007_TextureBrush", a0, 0);
}

TB_BINDING_OVERRIDE(kTextureType, {
    {"ctor_000_TextureBrush", tbm::entry<&texture_ctor_000>()},
    {"ctor_001_TextureBrush", tbm::entry<&texture_ctor_001>()},
    {"ctor_002_TextureBrush", tbm::entry<&texture_ctor_002>()},
    {"ctor_003_TextureBrush", tbm::entry<&texture_ctor_003>()},
    {"ctor_004_TextureBrush", tbm::entry<&texture_ctor_004>()},
    {"ctor_005_TextureBrush", tbm::entry<&texture_ctor_005>()},
    {"ctor_006_TextureBrush", tbm::entry<&texture_ctor_006>()},
    {"ctor_007_TextureBrush", tbm::entry<&texture_ctor_007>()},
});

// A hatch brush's background is black unless given.
void* hatch(int32_t style, const void* fore, const void* back) {
    // back may be null, for the constructor that takes no background; fore is copied as it stands
    // and has to point to a Color record.
    void* self = tb_object_new(kHatch, 0);
    const tbrec::Color black{255, 0, 0, 0, 0};
    tbs::put(self, "HatchStyle", static_cast<int64_t>(style));
    tbs::put_record(self, "ForegroundColor", fore, sizeof(tbrec::Color));
    // The choice is made per call and the record is copied at once, so a pointer to the local
    // black is enough here.
    tbs::put_record(self, "BackgroundColor", back ? back : &black, sizeof(tbrec::Color));
    return self;
}

void* hatch_ctor_000(int32_t a0, const void* a1) {
    tbm::Call call(kHatchType, "ctor_000_HatchBrush", a0, tbs::ColorArg{a1});
    if (call.threw() && !tbs::despite_throw(kHatchType, "ctor_000_HatchBrush")) return nullptr;
    // The null pointer is what asks hatch() for its black background.
    return hatch(a0, a1, nullptr);
}

void* hatch_ctor_001(int32_t a0, const void* a1, const void* a2) {
    tbm::Call call(kHatchType, "ctor_001_HatchBrush", a0, tbs::ColorArg{a1}, tbs::ColorArg{a2});
    if (call.threw() && !tbs::despite_throw(kHatchType, "ctor_001_HatchBrush")) return nullptr;
    return hatch(a0, a1, a2);
}

TB_BINDING_OVERRIDE(kHatchType, {
    {"ctor_000_HatchBrush", tbm::entry<&hatch_ctor_000>()},
    {"ctor_001_HatchBrush", tbm::entry<&hatch_ctor_001>()},
});

// A linear gradient keeps its line (from "StartPoint" to "EndPoint"), the
// rectangle around it, its two colours ("LinearColors") and its transform
// (the identity). The rectangle forms run along the rectangle in the
// direction of their mode (horizontal, vertical, forward or backward
// diagonal) or at their angle, from one side of the rectangle to the other.
void* gradient(PointF start, PointF end, const RectF& rect, const void* c1, const void* c2) {
    // The common end of the eight constructors, which have already checked their line or
    // rectangle. c1 belongs to start and c2 to end; Paint::at depends on that pairing when it goes
    // from 0 to 1 along the line.
    void* self = tb_object_new(kGradient, 0);
    tbs::put_record(self, "StartPoint", &start, sizeof start);
    tbs::put_record(self, "EndPoint", &end, sizeof end);
    tbs::put_record(self, "Rectangle", &rect, sizeof rect);
    // The two colours are written into the new array as raw records, index 0 first, the order in
    // which gradient_colours takes them out again.
    void* colours = tbg_array_new(kColorRow, 2);
    tbg_array_set_bytes(colours, 0, c1, sizeof(tbrec::Color));
    tbg_array_set_bytes(colours, 1, c2, sizeof(tbrec::Color));
    tbs::put_object(self, "LinearColors", colours);
    // The local handle is freed once the brush has the array as a property; the matrix below is
    // treated in the same way. Without this each new brush would leave two handles behind.
    tb_handle_free(colours);
    void* matrix = tb_object_new(kMatrix, 0);
    tbgeo::keep_matrix(matrix, Affine());
    tbs::put_object(self, "Transform", matrix);
    tb_handle_free(matrix);
    return self;
}

void* gradient_between(const void* p1, const void* p2, bool integral, const void* c1, const void* c2) {
    const PointF a = point_of(p1, integral), b = point_of(p2, integral);
    // Two equal points give no direction to run in, so the brush is refused. This also makes sure
    // that width and height below aren't both 0.
    if (a.x == b.x && a.y == b.y) {
        tbimg::invalid_parameter();
        return nullptr;
    }
    // The rectangle of a line along an axis is a square.
    double width = std::fabs(b.x - a.x), height = std::fabs(b.y - a.y);
    // The line from (5,0) to (5,40) has width 0, which becomes 40, so its rectangle is
    // (5,0,40,40). Since at most one of the two is 0, the order of these two tests doesn't matter.
    if (width == 0) width = height;
    if (height == 0) height = width;
    // The rectangle starts at the smaller x and y, so it has a positive size even when the line
    // runs to the left or upwards. The line itself keeps its direction.
    return gradient(a, b, {std::min(a.x, b.x), std::min(a.y, b.y), width, height}, c1, c2);
}

// Lays the line through the centre of the rectangle at the angle given, clockwise as seen on a
// surface whose y grows downwards.
void* gradient_at_angle(const RectF& r, const void* c1, const void* c2, double degrees) {
    // Width and height are tested for exactly 0; a negative size goes through.
    if (r.width == 0 || r.height == 0) {
        tbimg::invalid_parameter();
        return nullptr;
    }
    const double t = degrees * kPi / 180, dx = std::cos(t), dy = std::sin(t);
    // Half the length of the rectangle's shadow on the direction, so the two end colours are
    // reached exactly at the outermost corners. For 100 by 50 at 0 degrees it is 50, and the line
    // goes from (0,25) to (100,25); at 45 degrees it is about 53, and the line goes from
    // (12.5,-12.5) to (87.5,62.5).
    const double reach = (std::fabs(r.width * dx) + std::fabs(r.height * dy)) / 2;
    const PointF centre{r.x + r.width / 2, r.y + r.height / 2};
    return gradient({centre.x - dx * reach, centre.y - dy * reach}, {centre.x + dx * reach, centre.y + dy * reach},
                    r, c1, c2);
}

// Picks the line from the sides and corners of the rectangle, without any trigonometry. The same
// two sizes are refused as for an angle.
void* gradient_in_mode(const RectF& r, const void* c1, const void* c2, int32_t mode) {
    if (r.width == 0 || r.height == 0) {
        tbimg::invalid_parameter();
        return nullptr;
    }
    const double right = r.x + r.width, bottom = r.y + r.height;
    switch (mode) {
        case 1: return gradient({r.x, r.y}, {r.x, bottom}, r, c1, c2);
        // The line is the rectangle's own diagonal, so for a rectangle that isn't square its angle
        // isn't 45 degrees: for 100 by 50 it runs from (0,0) to (100,50).
        case 2: return gradient({r.x, r.y}, {right, bottom}, r, c1, c2);
        case 3: return gradient({right, r.y}, {r.x, bottom}, r, c1, c2);
        // Mode 0, horizontal, and every value without a case run along the top edge from left to
        // right; an unknown mode is not refused.
        default: return gradient({r.x, r.y}, {right, r.y}, r, c1, c2);
    }
}

// Whether a gradient constructor goes on: either its call didn't throw, or despite_throw allows it
// for that method. The method has to be the name the Call was made with.
bool entered(const tbm::Call& call, const char* method) {
    return !call.threw() || tbs::despite_throw(kGradientType, method);
}

// The points are read after entered() has agreed, so a call that stops there returns null without
// touching its records.
void* gradient_ctor_000(const void* a0, const void* a1, const void* a2, const void* a3) {
    tbm::Call call(kGradientType, "ctor_000_LinearGradientBrush", tbs::RecArg{"ShlPointFObject", a0},
                   tbs::RecArg{"ShlPointFObject", a1}, tbs::ColorArg{a2}, tbs::ColorArg{a3});
    return entered(call, "ctor_000_LinearGradientBrush") ? gradient_between(a0, a1, false, a2, a3) : nullptr;
}

void* gradient_ctor_001(const void* a0, const void* a1, const void* a2, const void* a3) {
    tbm::Call call(kGradientType, "ctor_001_LinearGradientBrush", tbs::RecArg{"ShlPointObject", a0},
                   tbs::RecArg{"ShlPointObject", a1}, tbs::ColorArg{a2}, tbs::ColorArg{a3});
    return entered(call, "ctor_001_LinearGradientBrush") ? gradient_between(a0, a1, true, a2, a3) : nullptr;
}

// The mode is an int32 and the angle of the later forms a float; that difference decides between
// gradient_in_mode and gradient_at_angle.
void* gradient_ctor_002(const void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGradientType, "ctor_002_LinearGradientBrush", tbs::RecArg{"ShlRectangleFObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, a3);
    return entered(call, "ctor_002_LinearGradientBrush") ? gradient_in_mode(rect_of(a0, false), a1, a2, a3)
                                                         : nullptr;
}

void* gradient_ctor_003(const void* a0, const void* a1, const void* a2, int32_t a3) {
    tbm::Call call(kGradientType, "ctor_003_LinearGradientBrush", tbs::RecArg{"ShlRectangleObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, a3);
    return entered(call, "ctor_003_LinearGradientBrush") ? gradient_in_mode(rect_of(a0, true), a1, a2, a3)
                                                         : nullptr;
}

// The angle is in degrees. It is passed to the Call as a double and widened in the same way for
// gradient_at_angle.
void* gradient_ctor_004(const void* a0, const void* a1, const void* a2, float a3) {
    tbm::Call call(kGradientType, "ctor_004_LinearGradientBrush", tbs::RecArg{"ShlRectangleFObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, double(a3));
    return entered(call, "ctor_004_LinearGradientBrush") ? gradient_at_angle(rect_of(a0, false), a1, a2, a3)
                                                         : nullptr;
}

// The bool goes to the Call alone: the line is the same as that of form 004 for either value.
void* gradient_ctor_005(const void* a0, const void* a1, const void* a2, float a3, bool a4) {
    tbm::Call call(kGradientType, "ctor_005_LinearGradientBrush", tbs::RecArg{"ShlRectangleFObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, double(a3), a4);
    return entered(call, "ctor_005_LinearGradientBrush") ? gradient_at_angle(rect_of(a0, false), a1, a2, a3)
                                                         : nullptr;
}

void* gradient_ctor_006(const void* a0, const void* a1, const void* a2, float a3) {
    tbm::Call call(kGradientType, "ctor_006_LinearGradientBrush", tbs::RecArg{"ShlRectangleObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, double(a3));
    return entered(call, "ctor_006_LinearGradientBrush") ? gradient_at_angle(rect_of(a0, true), a1, a2, a3)
                                                         : nullptr;
}

void* gradient_ctor_007(const void* a0, const void* a1, const void* a2, float a3, bool a4) {
    tbm::Call call(kGradientType, "ctor_007_LinearGradientBrush", tbs::RecArg{"ShlRectangleObject", a0},
                   tbs::ColorArg{a1}, tbs::ColorArg{a2}, double(a3), a4);
    return entered(call, "ctor_007_LinearGradientBrush") ? gradient_at_angle(rect_of(a0, true), a1, a2, a3)
                                                         : nullptr;
}

// Keys and functions are paired by hand. The constructors with equal signatures, such as 000 and
// 001, could be swapped without an error from the compiler, and integer records would then be read
// as floating ones.
TB_BINDING_OVERRIDE(kGradientType, {
    {"ctor_000_LinearGradientBrush", tbm::entry<&gradient_ctor_000>()},
    {"ctor_001_LinearGradientBrush", tbm::entry<&gradient_ctor_001>()},
    {"ctor_002_LinearGradientBrush", tbm::entry<&gradient_ctor_002>()},
    {"ctor_003_LinearGradientBrush", tbm::entry<&gradient_ctor_003>()},
    {"ctor_004_LinearGradientBrush", tbm::entry<&gradient_ctor_004>()},
    {"ctor_005_LinearGradientBrush", tbm::entry<&gradient_ctor_005>()},
    {"ctor_006_LinearGradientBrush", tbm::entry<&gradient_ctor_006>()},
    {"ctor_007_LinearGradientBrush", tbm::entry<&gradient_ctor_007>()},
});

}  // namespace

namespace tbdraw {

// Stands outside the unnamed namespace, so that other files can link to it, and can still use
// fill_with and corners from there. All rectangles go into one fill, so a translucent brush is
// composed once where they overlap.
void fill_rectangles(void* graphics, void* brush, const std::vector<RectF>& rects) {
    Polygons polygons;
    for (const RectF& r : rects) polygons.push_back(corners(r));
    // The winding rule keeps overlaps filled: with x from 0 to 10 and from 5 to 15, the alternate
    // rule would count the strip from 5 to 10 twice and leave it empty.
    fill_with(graphics, brush, polygons, true);
}

}  // namespace tbdraw
