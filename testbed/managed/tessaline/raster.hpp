// Part of the drawing interop assembly; its polygon fill, cover, is the
// managed core's (polygon_cover.cpp).
// Drawing on the picture of a Graphics made from an image (graphics.cpp).
//
// A Graphics of Graphics.FromImage keeps its image ("Image") and draws on
// the image's pixels (pictures.hpp) as a small rasteriser does, without
// anti-aliasing: a pixel belongs to a shape when its centre does, pixel
// (x, y) being the square from (x, y) to (x + 1, y + 1) centred on
// (x + 0.5, y + 0.5); a centre on a shape's right or bottom edge is
// inside, one on its left or top edge outside, so that a line of one pixel
// at a whole coordinate draws the row (column) from that coordinate on. Shapes are given in world coordinates
// and mapped by the Graphics' world transform (kept in its own property
// bag as a matrix keeps its elements, tbgeo::load_matrix); the page unit
// and page scale are the display's (1 pixel, scale 1) and drawing covers
// the whole picture (the clip a Graphics keeps answers what is visible,
// graphics.cpp, and clips no drawing). Colours are composited over the pixels (source over,
// straight alpha) unless the compositing mode is SourceCopy.
//
// Brushes give their colours at each pixel's centre: a SolidBrush its colour; a
// HatchBrush its foreground on the lines of its style within cells of 8
// pixels (horizontal, vertical, both diagonals and their crosses; other
// styles a one-pixel checker) and its background elsewhere; a
// LinearGradientBrush the blend of its two colours along the line between
// its start and end points (the end colours beyond them); other brushes
// paint nothing. A pen draws with its colour, or its brush, at its width
// (one pixel at least).
#ifndef KORVEX_TESTBED_MANAGED_RASTER_HPP
#define KORVEX_TESTBED_MANAGED_RASTER_HPP

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry.hpp"

namespace tbdraw {

using tbrec::PointF;

// The polygon fill of the rasteriser, which the 3D render fills its faces
// with too (render_factory.cpp): for each row y of a picture of `width` x
// `height`, each run of pixels [from, to) whose centres lie inside the
// polygons (device coordinates), by the nonzero winding rule when
// `winding`, else the alternate one.
void cover(const std::vector<std::vector<PointF>>& polygons, bool winding, int32_t width, int32_t height,
           const std::function<void(int32_t y, int32_t from, int32_t to)>& span);

// Fills the rectangles (world coordinates) with the brush: a Graphics with
// no image draws nothing; a null brush is refused with
// ArgumentNullException, a disposed one with ObjectDisposedException, and
// a Graphics whose image was disposed with ArgumentException.
void fill_rectangles(void* graphics, void* brush, const std::vector<tbgeo::RectF>& rects);

}  // namespace tbdraw

#endif
