// The drawing verbs the figures share, over cairo: texts, symbols, the
// equal-area net, small circles and legends. Internal to the plot folder.
#ifndef TERVIX_PLOT_CANVAS_H_
#define TERVIX_PLOT_CANVAS_H_

#include <cairo.h>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "plot/figures.h"
#include "plot/geometry.h"

namespace tervix {

constexpr double PI_D = std::numbers::pi;
constexpr const char* FONT = "DejaVu Sans";
constexpr double TITLE_SIZE = 13.0;
constexpr double TEXT_SIZE = 9.5;
constexpr double SMALL_SIZE = 8.0;

inline double dbl(long double value) { return static_cast<double>(value); }

// A number with `digits` decimals, without a minus on a rounded zero;
// "inf" or "undefined" for what is not finite.
std::string fixed(long double value, int digits);
// A value of any size in at most four significant digits.
std::string compact(long double value);
// One decimal and the degree sign.
std::string degrees(long double value);

enum class Shape { CIRCLE, SQUARE, DIAMOND, STAR, TRIANGLE };
enum class Align { LEFT, CENTRE, RIGHT };

struct Box {
  double left, top, right, bottom;
  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
};

// The drawing verbs the figures share, over one cairo context; every text
// drawn is noted in `texts` when it is not null.
class Canvas {
 public:
  Canvas(cairo_t* cr, std::vector<DrawnText>* texts);
  cairo_t* cr() { return cr_; }
  void background(FigureSize size);
  void font(double size, bool bold = false);
  // The box the text takes with its baseline at y.
  Box textBox(double x, double y, const std::string& text, Align align);
  void text(double x, double y, const std::string& bytes,
            Align align = Align::LEFT);
  // A label near (x, y) where it overlaps no label placed before; false
  // when every place is taken.
  bool label(double x, double y, const std::string& text,
             std::vector<Box>& taken);
  void line(double x0, double y0, double x1, double y1, double width = 1.0);
  void circle(double x, double y, double r, double width = 1.0);
  // A symbol centred on (x, y): filled black, or open (white inside). With
  // `halo`, a white rim first keeps it apart from a symbol beneath.
  void symbol(Shape shape, double x, double y, bool filled, double size,
              bool halo = false);
  void outline(Shape shape, double x, double y, double size);
  void dashed(bool on);
  void grey(bool on);

 private:
  cairo_t* cr_;
  std::vector<DrawnText>* texts_;
  double scale_ = 1.0;  // device units per point
};

// Net coordinates (unit radius, y up) to the page.
struct NetFrame {
  NetLayout layout;
  // The net point drawn at the layout's centre, and the enlargement: the
  // enlarged view of a site's cluster is the same projection, magnified.
  PlotPoint centre{};
  double zoom = 1.0;
  double x(PlotPoint p) const {
    return layout.centreX + layout.radius * zoom * dbl(p.x - centre.x);
  }
  double y(PlotPoint p) const {
    return layout.centreY - layout.radius * zoom * dbl(p.y - centre.y);
  }
};

// The equal-area net: its rim with a tick every 10 degrees, longer ones at
// the cardinal points, the centre cross, and with `cardinals` N, E, S, W.
void drawNet(Canvas& canvas, const NetLayout& net, bool cardinals);

// A small circle of angular `radius` about a direction: the part in the
// lower hemisphere in black, the part in the upper one in grey, both folded
// onto the net as their directions are.
void drawSmallCircle(Canvas& canvas, const NetFrame& frame, Direction centre,
                     long double radius, bool dashed, double width);

// A direction's symbol where the frame puts it, filled below, open above.
void directionSymbol(Canvas& canvas, const NetFrame& frame, Shape shape,
                     Direction direction, double size, bool halo = false);

// A legend, one line after another: a symbol (or none) and its text.
class Legend {
 public:
  Legend(Canvas& canvas, double x, double y) : canvas_(canvas), x_(x), y_(y) {}
  void item(std::optional<Shape> shape, bool filled, double size,
            const std::string& text);
  // The filled and the open symbol side by side.
  void pair(Shape shape, double size, const std::string& text);
  void note(const std::string& text);

 private:
  Canvas& canvas_;
  double x_;
  double y_;
};

// The title and the line under it, centred on the width of `size`.
void titles(Canvas& canvas, FigureSize size, const std::string& title,
            const std::string& subtitle);

// Draws once on the surface of the format and returns its bytes; empty when
// cairo fails.
std::string render(ImageFormat format, FigureSize size,
                   const std::function<void(cairo_t*)>& draw);

}  // namespace tervix

#endif  // TERVIX_PLOT_CANVAS_H_
