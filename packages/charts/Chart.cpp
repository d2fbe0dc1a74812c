/*
 * Collects marks in data coordinates and renders them with cairo to a PNG or SVG file. The Add
 * methods only append to a list; Save picks the surface by file extension and calls Draw, which
 * settles the axis ranges through Extent and maps data to pixels. Marks are painted in the order
 * they were added, over the grid and under the frame. Cairo is reached through function pointers
 * bound at run time, so Save checks that binding succeeded before anything is drawn.
 */
#include "packages/charts/Chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "engine/platform/SharedLibrary.h"

namespace charts {

namespace {

constexpr double MARGIN_LEFT = 90, MARGIN_RIGHT = 30, MARGIN_TOP = 60, MARGIN_BOTTOM = 70;
constexpr const char* FONT = "DejaVu Sans";

// Cairo, fontconfig, freetype and pixman are opened when the first chart is drawn: only the level
// analysis draws charts, and every other run would pay for loading them.
#define TOVRIK_CAIRO_FUNCTIONS(X) \
  X(arc) X(clip) X(create) X(debug_reset_static_data) X(destroy) X(fill) X(image_surface_create) X(line_to) \
  X(move_to) X(paint) X(rectangle) X(restore) X(rotate) X(save) X(select_font_face) X(set_dash) \
  X(set_font_size) X(set_line_width) X(set_source_rgb) X(set_source_rgba) X(show_text) X(status) \
  X(status_to_string) X(stroke) X(surface_destroy) X(surface_finish) X(surface_status) \
  X(surface_write_to_png) X(svg_surface_create) X(text_extents) X(translate)

struct CairoLibrary {
// decltype takes each pointer's type from cairo's header without evaluating the name, so the
// program needs no link to the library.
#define TOVRIK_CAIRO_MEMBER(name) decltype(&::cairo_##name) name = nullptr;
  TOVRIK_CAIRO_FUNCTIONS(TOVRIK_CAIRO_MEMBER)
#undef TOVRIK_CAIRO_MEMBER
  decltype(&::FcFini) FcFini = nullptr;
  std::string error;  // why charts cannot be drawn; "" when they can
};

const CairoLibrary& Cairo() {
  // A function-local static is initialised once, even with several threads, and a failed load is
  // remembered rather than tried again.
  static const CairoLibrary cairo = [] {
    CairoLibrary c;
    static engine::platform::SharedLibrary library("libcairo.so.2");
    bool ok = true;
// Bind stands before `&& ok` so that it runs for every name, even after one has failed.
#define TOVRIK_CAIRO_BIND(name) ok = library.Bind(c.name, "cairo_" #name) && ok;
    TOVRIK_CAIRO_FUNCTIONS(TOVRIK_CAIRO_BIND)
#undef TOVRIK_CAIRO_BIND
    if (!ok) c.error = "no cairo library for charts (" + library.error() + ")";
    // The result of this Bind is ignored: FcFini serves only the cleanup at exit, which tests it
    // for null, so charts can be drawn without it.
    static engine::platform::SharedLibrary fontconfig("libfontconfig.so.1");
    fontconfig.Bind(c.FcFini, "FcFini");
    return c;
  }();
  return cairo;
}

// Cairo and fontconfig keep their font caches for the life of the process; give them back at exit so
// that a leak check sees only real leaks. Charts are the only users of either library.
void ReleaseFontCachesAtExit() {
  // Registers the handler once, however many charts are saved. Save has already called Cairo() by
  // then, and exit runs in reverse order, so the handler runs before the static table and
  // libraries are destroyed.
  static std::once_flag once;
  std::call_once(once, [] {
    std::atexit([] {
      // Cairo lets go of its fonts first, since they may still refer to fontconfig's data.
      Cairo().debug_reset_static_data();
      if (Cairo().FcFini) Cairo().FcFini();
    });
  });
}

// Round tick positions (1, 2 or 5 times a power of ten) that give about `target` ticks over [lo, hi].
std::vector<double> NiceTicks(double lo, double hi, int target = 6, double minStep = 0) {
  std::vector<double> ticks;
  double span = hi - lo;
  // An empty, reversed or non-finite range gets one tick at `lo`, which also keeps log10 away from
  // zero and negative values.
  if (!(span > 0) || !std::isfinite(span)) return {lo};
  // For 0..97 and target 6, raw is 16.2 and power 10; 10 is too small, so the step is 20 and the
  // ticks are 0, 20, 40, 60 and 80.
  double raw = span / target;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double step = power;
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) {
      step = m * power;
      break;
    }
  // A minStep of 1 keeps counts whole: 0..2 would get a step of 0.5, which is raised to 1.
  step = std::max(step, minStep);
  // The small tolerances keep ticks at both ends despite rounding, and a tick that lands next to
  // zero becomes exactly 0, so it is not labelled "-0" or with a tiny remainder.
  for (double t = std::ceil(lo / step - 1e-9) * step; t <= hi + step * 1e-9; t += step) ticks.push_back(std::abs(t) < step * 1e-9 ? 0.0 : t);
  return ticks;
}

std::string Number(double v) {
  char text[32];
  // Near-whole values print without decimals, others rounded to three: 3.0 gives "3" and 0.12345
  // gives "0.123".
  if (std::abs(v - std::round(v)) < 1e-9) std::snprintf(text, sizeof text, "%.0f", v);
  else std::snprintf(text, sizeof text, "%g", std::round(v * 1000) / 1000);
  return text;
}

void SetColor(cairo_t* cr, Color c) { Cairo().set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Draws text with a chosen point of its inked box at (x, y): alignment 0 is the left or top edge,
// 0.5 the middle, 1 the right or bottom edge. Rotation turns around that same point.
void Text(cairo_t* cr, double x, double y, const std::string& text, double size, double alignX, double alignY,
          bool bold = false, double angle = 0) {
  Cairo().select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  Cairo().set_font_size(cr, size);
  cairo_text_extents_t e;
  Cairo().text_extents(cr, text.c_str(), &e);
  Cairo().save(cr);
  Cairo().translate(cr, x, y);
  Cairo().rotate(cr, angle);
  // Cairo places the baseline, and y_bearing is negative for ink above it. With height 10,
  // y_bearing -10 and alignY 0.5 the baseline goes to 5, so the ink spans -5..5.
  Cairo().move_to(cr, -e.width * alignX - e.x_bearing, -e.height * alignY - e.y_bearing);
  Cairo().show_text(cr, text.c_str());
  Cairo().restore(cr);
}

}  // namespace

// The minimum size leaves a plot of 80 by 20 pixels inside the standard margins.
Chart::Chart(int width, int height) : _width(std::max(200, width)), _height(std::max(150, height)) {}

void Chart::SetXRange(double lo, double hi) { _x = {lo, hi, true}; }
void Chart::SetYRange(double lo, double hi) { _y = {lo, hi, true}; }

// A bar's width is in x-axis units, while AddLine stores a width in pixels in the same field;
// Extent and Draw tell them apart by kind.
void Chart::AddBar(double x, double y, double width, Color color, const std::string& label) {
  _marks.push_back({Mark::Kind::Bar, {{x, y}}, color, width, false, label});
}
void Chart::AddLine(const std::vector<std::pair<double, double>>& points, Color color, double lineWidth, bool dots) {
  _marks.push_back({Mark::Kind::Line, points, color, lineWidth, dots, ""});
}
void Chart::AddRect(double x0, double y0, double x1, double y1, Color color) {
  _marks.push_back({Mark::Kind::Rect, {{x0, y0}, {x1, y1}}, color, 0, false, ""});
}
// The y of 0 is only a filler: Draw runs the rule over the full plot height and Extent skips it.
void Chart::AddVRule(double x, Color color, bool dashed) { _marks.push_back({Mark::Kind::VRule, {{x, 0}}, color, 1.5, dashed, ""}); }
void Chart::AddText(double x, double y, const std::string& text, Color color) {
  _marks.push_back({Mark::Kind::Text, {{x, y}}, color, 0, false, text});
}
void Chart::AddLegend(const std::string& name, Color color) { _legend.emplace_back(name, color); }

void Chart::Extent(Range& x, Range& y) const {
  x = _x;
  y = _y;
  double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
  auto take = [&](double px, double py) {
    xlo = std::min(xlo, px), xhi = std::max(xhi, px);
    ylo = std::min(ylo, py), yhi = std::max(yhi, py);
  };
  for (const auto& m : _marks) {
    if (m.kind == Mark::Kind::Bar) {
      // A bar contributes both its edges and its base at 0, so automatic ranges show it whole.
      take(m.points[0].first - m.width / 2, 0);
      take(m.points[0].first + m.width / 2, m.points[0].second);
    } else if (m.kind != Mark::Kind::VRule && m.kind != Mark::Kind::Text) {
      for (auto [px, py] : m.points) take(px, py);
    }
  }
  // Without any mark that has an extent, both axes fall back to 0..1.
  if (!std::isfinite(xlo)) xlo = 0, xhi = 1, ylo = 0, yhi = 1;
  // A single x value is widened by 1 so that Draw does not divide by zero. Ranges set by the
  // caller are kept as given.
  if (!x.set) x = {xlo, xhi > xlo ? xhi : xlo + 1, true};
  if (!y.set) {
    // Headroom above the data: values from 5 to 105 give an axis of 0..113, as the lower end is
    // also pulled down to 0.
    double pad = (yhi - ylo) * 0.08;
    y = {std::min(0.0, ylo), yhi > ylo ? yhi + pad : ylo + 1, true};
  }
}

void Chart::Draw(void* handle) const {
  auto* cr = static_cast<cairo_t*>(handle);
  Range xr, yr;
  Extent(xr, yr);
  // Room on the left for the longest y tick label.
  double labelWidth = 0;
  Cairo().select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  Cairo().set_font_size(cr, 12);
  for (const auto& [t, label] : _yTicks) {
    cairo_text_extents_t e;
    Cairo().text_extents(cr, label.c_str(), &e);
    labelWidth = std::max(labelWidth, e.x_advance);
  }
  // A tick label ends 8 pixels left of the plot. One 100 wide moves `left` to 152 and spans
  // 44..144, clear of the axis title centred at x = 22.
  double left = std::max(MARGIN_LEFT, labelWidth + 52), right = _width - MARGIN_RIGHT, top = MARGIN_TOP, bottom = _height - MARGIN_BOTTOM;
  auto X = [&](double v) { return left + (v - xr.lo) / (xr.hi - xr.lo) * (right - left); };
  // Pixel rows grow downward, so larger values are subtracted from the bottom edge.
  auto Y = [&](double v) { return bottom - (v - yr.lo) / (yr.hi - yr.lo) * (bottom - top); };

  Cairo().set_source_rgb(cr, 1, 1, 1);
  Cairo().paint(cr);
  // Grid and tick labels.
  Cairo().set_line_width(cr, 1);
  auto yTicks = _yTicks;
  if (yTicks.empty())
    for (double t : NiceTicks(yr.lo, yr.hi, 6, _yWhole ? 1.0 : 0.0)) yTicks.emplace_back(t, Number(t));
  auto xTicks = _xTicks;
  if (xTicks.empty())
    for (double t : NiceTicks(xr.lo, xr.hi, 10)) xTicks.emplace_back(t, Number(t));
  for (const auto& [t, label] : yTicks) {
    // Ticks supplied by the caller may lie outside the range and would be drawn beyond the plot.
    if (t < yr.lo - 1e-9 || t > yr.hi + 1e-9) continue;
    Cairo().set_source_rgb(cr, 0.9, 0.9, 0.9);
    Cairo().move_to(cr, left, Y(t));
    Cairo().line_to(cr, right, Y(t));
    Cairo().stroke(cr);
    SetColor(cr, palette::Ink);
    Text(cr, left - 8, Y(t), label, 12, 1.0, 0.5);
  }
  for (const auto& [t, label] : xTicks) {
    if (t < xr.lo - 1e-9 || t > xr.hi + 1e-9) continue;
    SetColor(cr, palette::Ink);
    Cairo().move_to(cr, X(t), bottom);
    Cairo().line_to(cr, X(t), bottom + 5);
    Cairo().stroke(cr);
    Text(cr, X(t), bottom + 9, label, 12, 0.5, 0.0);
  }

  // Marks reaching past a fixed range are cut at the plot's edge, along with their labels. The
  // matching restore lifts the clip before the frame and titles are drawn.
  Cairo().save(cr);
  Cairo().rectangle(cr, left, top, right - left, bottom - top);
  Cairo().clip(cr);
  for (const auto& m : _marks) {
    SetColor(cr, m.color);
    switch (m.kind) {
      case Mark::Kind::Bar: {
        double x0 = X(m.points[0].first - m.width / 2), x1 = X(m.points[0].first + m.width / 2);
        double y0 = Y(0), y1 = Y(m.points[0].second);
        // min and abs let a negative bar hang down from the zero line; its label then sits just
        // above that line.
        Cairo().rectangle(cr, x0, std::min(y0, y1), x1 - x0, std::abs(y1 - y0));
        Cairo().fill(cr);
        if (!m.text.empty()) {
          SetColor(cr, palette::Ink);
          Text(cr, (x0 + x1) / 2, std::min(y0, y1) - 4, m.text, 11, 0.5, 1.0);
        }
        break;
      }
      case Mark::Kind::Line: {
        Cairo().set_line_width(cr, m.width);
        for (size_t i = 0; i < m.points.size(); ++i) {
          if (i == 0) Cairo().move_to(cr, X(m.points[i].first), Y(m.points[i].second));
          else Cairo().line_to(cr, X(m.points[i].first), Y(m.points[i].second));
        }
        Cairo().stroke(cr);
        // Dots come after the stroke so they cover the line, and they make a one-point line
        // visible, which the stroke alone would not. A 2-pixel line gets dots of radius 4.5.
        if (m.flag)
          for (auto [px, py] : m.points) {
            Cairo().arc(cr, X(px), Y(py), m.width + 2.5, 0, 2 * M_PI);
            Cairo().fill(cr);
          }
        break;
      }
      case Mark::Kind::Rect: {
        double x0 = X(m.points[0].first), x1 = X(m.points[1].first);
        double y0 = Y(m.points[0].second), y1 = Y(m.points[1].second);
        Cairo().rectangle(cr, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0));
        Cairo().fill(cr);
        break;
      }
      case Mark::Kind::VRule: {
        Cairo().set_line_width(cr, m.width);
        double dash[] = {6, 4};
        // A count of 0 means a solid line.
        Cairo().set_dash(cr, dash, m.flag ? 2 : 0, 0);
        Cairo().move_to(cr, X(m.points[0].first), top);
        Cairo().line_to(cr, X(m.points[0].first), bottom);
        Cairo().stroke(cr);
        // The dash pattern stays in the context, so without this reset the lines of later marks
        // would be dashed too.
        Cairo().set_dash(cr, nullptr, 0, 0);
        break;
      }
      case Mark::Kind::Text: Text(cr, X(m.points[0].first), Y(m.points[0].second), m.text, 12, 0.5, 0.5); break;
    }
  }
  Cairo().restore(cr);

  // Frame, title, axis labels, legend.
  SetColor(cr, palette::Ink);
  Cairo().set_line_width(cr, 1.2);
  Cairo().rectangle(cr, left, top, right - left, bottom - top);
  Cairo().stroke(cr);
  Text(cr, _width / 2.0, 22, _title, 18, 0.5, 0.5, true);
  Text(cr, (left + right) / 2, _height - 20, _xLabel, 14, 0.5, 0.5);
  Text(cr, 22, (top + bottom) / 2, _yLabel, 14, 0.5, 0.5, false, -M_PI / 2);
  // The legend is laid out from the right edge leftward, last entry first, so it reads in the
  // order added. From lx = 860, a 60-wide name starts at 800, its swatch at 782, and the next name
  // ends at 766.
  double lx = right - 10;
  for (auto it = _legend.rbegin(); it != _legend.rend(); ++it) {
    Cairo().select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    Cairo().set_font_size(cr, 12);
    cairo_text_extents_t e;
    Cairo().text_extents(cr, it->first.c_str(), &e);
    lx -= e.x_advance;
    SetColor(cr, palette::Ink);
    Text(cr, lx, top - 14, it->first, 12, 0.0, 0.5);
    lx -= 18;
    SetColor(cr, it->second);
    Cairo().rectangle(cr, lx, top - 20, 12, 12);
    Cairo().fill(cr);
    lx -= 16;
  }
}

bool Chart::Save(const std::string& file, std::string& error) const {
  std::string ext = std::filesystem::path(file).extension().string();
  // Lower-casing lets ".PNG" and ".png" choose the same format.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  // Must precede any call through the table, whose pointers may be unset after a failed load.
  if (!Cairo().error.empty()) {
    error = file + ": " + Cairo().error;
    return false;
  }
  cairo_surface_t* surface = nullptr;
  if (ext == ".png") surface = Cairo().image_surface_create(CAIRO_FORMAT_ARGB32, _width, _height);
  else if (ext == ".svg") surface = Cairo().svg_surface_create(file.c_str(), _width, _height);
  else {
    error = file + ": a chart is written as .png or .svg";
    return false;
  }
  // Cairo reports a failed creation through an error surface rather than null, so it can be
  // queried and must still be destroyed.
  if (Cairo().surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    error = file + ": " + Cairo().status_to_string(Cairo().surface_status(surface));
    Cairo().surface_destroy(surface);
    return false;
  }
  ReleaseFontCachesAtExit();
  cairo_t* cr = Cairo().create(surface);
  Draw(cr);
  // A cairo context keeps its first error and ignores later drawing, so one check after Draw
  // covers all its calls. It has to be read before the context is destroyed.
  cairo_status_t status = Cairo().status(cr);
  Cairo().destroy(cr);
  // The PNG is written from the finished image in memory, and must be written before
  // surface_finish makes the surface unusable.
  if (status == CAIRO_STATUS_SUCCESS && ext == ".png") status = Cairo().surface_write_to_png(surface, file.c_str());
  Cairo().surface_finish(surface);
  // An SVG is completed only by surface_finish, so a failed write may show up only now.
  if (status == CAIRO_STATUS_SUCCESS) status = Cairo().surface_status(surface);
  Cairo().surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = file + ": " + Cairo().status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace charts
