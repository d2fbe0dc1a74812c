#pragma once
#include <string>
#include <utility>
#include <vector>

namespace charts {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
};

// Colours the tools share, so a win looks the same in every chart.
namespace palette {
inline constexpr Color Win{0.22, 0.63, 0.33};
inline constexpr Color Lose{0.84, 0.24, 0.22};
inline constexpr Color Timeout{0.62, 0.62, 0.62};
inline constexpr Color Line{0.16, 0.38, 0.70};
inline constexpr Color Accent{0.95, 0.60, 0.10};
inline constexpr Color Ink{0.15, 0.15, 0.15};
}  // namespace palette

// A chart on two axes in data coordinates: title, axis labels, ticks, then marks (bars, lines, points,
// rectangles, vertical rules, texts) drawn in the order they were added. Save renders it with cairo to a
// PNG or an SVG file, chosen by the file's extension. Ranges default to the marks' extent.
class Chart {
 public:
  Chart(int width = 960, int height = 540);

  void SetTitle(std::string title) { _title = std::move(title); }
  void SetXLabel(std::string label) { _xLabel = std::move(label); }
  void SetYLabel(std::string label) { _yLabel = std::move(label); }
  void SetXRange(double lo, double hi);
  void SetYRange(double lo, double hi);
  // Ticks with their own labels (category axes); otherwise ticks at round numbers.
  void SetXTicks(std::vector<std::pair<double, std::string>> ticks) { _xTicks = std::move(ticks); }
  void SetYTicks(std::vector<std::pair<double, std::string>> ticks) { _yTicks = std::move(ticks); }
  // Round y ticks at whole numbers only (counts).
  void SetYWhole(bool whole) { _yWhole = whole; }

  // A bar from 0 to y, centred on x, `width` data units wide.
  void AddBar(double x, double y, double width, Color color, const std::string& label = "");
  // A polyline through the points, with a dot on each point when `dots`.
  void AddLine(const std::vector<std::pair<double, double>>& points, Color color, double lineWidth = 2.0, bool dots = true);
  void AddRect(double x0, double y0, double x1, double y1, Color color);
  void AddVRule(double x, Color color, bool dashed = false);
  void AddText(double x, double y, const std::string& text, Color color = palette::Ink);
  // A legend entry (top right).
  void AddLegend(const std::string& name, Color color);

  // Writes the chart; false (with the reason) when the extension is neither .png nor .svg or the file
  // cannot be written.
  bool Save(const std::string& file, std::string& error) const;

 private:
  struct Mark {
    enum class Kind { Bar, Line, Rect, VRule, Text } kind;
    std::vector<std::pair<double, double>> points;
    Color color;
    double width = 0;  // bar width or line width
    bool flag = false; // line dots, dashed rule
    std::string text;
  };
  struct Range {
    double lo = 0, hi = 0;
    bool set = false;
  };
  void Extent(Range& x, Range& y) const;
  void Draw(void* cairo) const;

  int _width, _height;
  std::string _title, _xLabel, _yLabel;
  Range _x, _y;
  bool _yWhole = false;
  std::vector<std::pair<double, std::string>> _xTicks, _yTicks;
  std::vector<Mark> _marks;
  std::vector<std::pair<std::string, Color>> _legend;
};

}  // namespace charts
