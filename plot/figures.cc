// Drawing the figures with cairo. Everything is black on white, told apart
// by shape and fill, so that the plots survive a black-and-white printer:
// lower-hemisphere directions filled, upper-hemisphere ones open.
#include "plot/figures.h"

#include <algorithm>
#include <array>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <charconv>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <functional>
#include <limits>
#include <numbers>

namespace tervix {
namespace {

constexpr double PI_D = std::numbers::pi;
constexpr const char* FONT = "DejaVu Sans";
constexpr double TITLE_SIZE = 13.0;
constexpr double TEXT_SIZE = 9.5;
constexpr double SMALL_SIZE = 8.0;
// PNGs are drawn at twice the points, for screens and print.
constexpr double PNG_SCALE = 2.0;

constexpr FigureSize SITE_SIZE{500.0, 610.0};
constexpr NetLayout SITE_NET{250.0, 262.0, 190.0};
constexpr FigureSize SAMPLE_SIZE{1080.0, 470.0};
constexpr NetLayout SAMPLE_NET{540.0, 245.0, 150.0};
constexpr FigureSize POLE_SIZE{500.0, 575.0};
constexpr NetLayout POLE_NET{250.0, 262.0, 190.0};

double dbl(long double value) { return static_cast<double>(value); }

// A number with `digits` decimals, without a minus on a rounded zero.
std::string fixed(long double value, int digits) {
  if (!std::isfinite(value)) return value > 0 ? "inf" : "undefined";
  char buffer[64];
  double v = dbl(value);
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v,
                                 std::chars_format::fixed, digits);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.starts_with('-') &&
      text.find_first_not_of("-0.") == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

// A value of any size in at most four significant digits.
std::string compact(long double value) {
  if (!std::isfinite(value)) return "undefined";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, dbl(value),
                                 std::chars_format::general, 4);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string degrees(long double value) { return fixed(value, 1) + "\u00B0"; }

enum class Shape { CIRCLE, SQUARE, DIAMOND, STAR, TRIANGLE };
enum class Align { LEFT, CENTRE, RIGHT };

struct Box {
  double left, top, right, bottom;
  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
};

// The drawing verbs the figures share, over one cairo context.
class Canvas {
 public:
  Canvas(cairo_t* cr, std::vector<DrawnText>* texts) : cr_(cr), texts_(texts) {
    double x = 1.0, y = 0.0;
    cairo_user_to_device_distance(cr_, &x, &y);
    scale_ = std::hypot(x, y);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  }

  cairo_t* cr() { return cr_; }

  void background(FigureSize size) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_rectangle(cr_, 0, 0, size.width, size.height);
    cairo_fill(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  void font(double size, bool bold = false) {
    cairo_select_font_face(
        cr_, FONT, CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
  }

  // The box the text takes with its baseline at y.
  Box textBox(double x, double y, const std::string& text, Align align) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    double left = x;
    if (align == Align::CENTRE) left = x - extents.x_advance / 2.0;
    if (align == Align::RIGHT) left = x - extents.x_advance;
    return {left, y + extents.y_bearing, left + extents.x_advance,
            y + extents.y_bearing + extents.height};
  }

  void text(double x, double y, const std::string& bytes,
            Align align = Align::LEFT) {
    std::string text = displayText(bytes);
    Box box = textBox(x, y, text, align);
    cairo_move_to(cr_, box.left, y);
    cairo_show_text(cr_, text.c_str());
    if (texts_ != nullptr) {
      // Where the text's origin lies on the page, in points, whatever
      // transformation (the rotated axis title) is in force.
      double ux = box.left, uy = y;
      cairo_user_to_device(cr_, &ux, &uy);
      texts_->push_back({text, ux / scale_, uy / scale_});
    }
  }

  // A label near (x, y) where it overlaps no label placed before; false
  // when every place is taken.
  bool label(double x, double y, const std::string& text,
             std::vector<Box>& taken) {
    constexpr double GAP = 5.0;
    const std::array<std::pair<double, double>, 6> places = {
        {{GAP, -GAP},
         {GAP, GAP + 6.0},
         {-GAP, -GAP},
         {-GAP, GAP + 6.0},
         {GAP + 2.0, 3.0},
         {-GAP - 2.0, 3.0}}};
    for (auto [dx, dy] : places) {
      Align align = dx > 0 ? Align::LEFT : Align::RIGHT;
      Box box = textBox(x + dx, y + dy, text, align);
      Box padded{box.left - 1.0, box.top - 1.0, box.right + 1.0,
                 box.bottom + 1.0};
      if (std::none_of(taken.begin(), taken.end(),
                       [&](const Box& b) { return b.overlaps(padded); })) {
        taken.push_back(padded);
        this->text(x + dx, y + dy, text, align);
        return true;
      }
    }
    return false;
  }

  void line(double x0, double y0, double x1, double y1, double width = 1.0) {
    cairo_set_line_width(cr_, width);
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
  }

  void circle(double x, double y, double r, double width = 1.0) {
    cairo_set_line_width(cr_, width);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, x, y, r, 0.0, 2.0 * PI_D);
    cairo_stroke(cr_);
  }

  // A symbol centred on (x, y): filled black, or open (white inside). With
  // `halo`, a white rim first keeps it apart from a symbol beneath.
  void symbol(Shape shape, double x, double y, bool filled, double size,
              bool halo = false) {
    if (halo) {
      outline(shape, x, y, size);
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_set_line_width(cr_, 3.0);
      cairo_stroke(cr_);
    }
    outline(shape, x, y, size);
    if (filled) {
      cairo_set_source_rgb(cr_, 0, 0, 0);
    } else {
      cairo_set_source_rgb(cr_, 1, 1, 1);
    }
    cairo_fill_preserve(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, 1.0);
    cairo_stroke(cr_);
  }

  void outline(Shape shape, double x, double y, double size) {
    cairo_new_path(cr_);
    switch (shape) {
      case Shape::CIRCLE:
        cairo_arc(cr_, x, y, size / 2.0, 0.0, 2.0 * PI_D);
        break;
      case Shape::SQUARE:
        cairo_rectangle(cr_, x - size / 2.0, y - size / 2.0, size, size);
        break;
      case Shape::DIAMOND:
        cairo_move_to(cr_, x, y - size / 2.0);
        cairo_line_to(cr_, x + size / 2.0, y);
        cairo_line_to(cr_, x, y + size / 2.0);
        cairo_line_to(cr_, x - size / 2.0, y);
        cairo_close_path(cr_);
        break;
      case Shape::TRIANGLE:
        cairo_move_to(cr_, x, y - size / 2.0);
        cairo_line_to(cr_, x + size / 2.0, y + size / 2.0);
        cairo_line_to(cr_, x - size / 2.0, y + size / 2.0);
        cairo_close_path(cr_);
        break;
      case Shape::STAR:
        for (int k = 0; k < 10; ++k) {
          double r = k % 2 == 0 ? size / 2.0 : size / 5.0;
          double a = -PI_D / 2.0 + k * PI_D / 5.0;
          double px = x + r * std::cos(a);
          double py = y + r * std::sin(a);
          if (k == 0) {
            cairo_move_to(cr_, px, py);
          } else {
            cairo_line_to(cr_, px, py);
          }
        }
        cairo_close_path(cr_);
        break;
    }
  }

  void dashed(bool on) {
    if (on) {
      const double pattern[] = {4.0, 3.0};
      cairo_set_dash(cr_, pattern, 2, 0.0);
    } else {
      cairo_set_dash(cr_, nullptr, 0, 0.0);
    }
  }

  void grey(bool on) {
    double level = on ? 0.55 : 0.0;
    cairo_set_source_rgb(cr_, level, level, level);
  }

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
// the cardinal points, the centre cross and N.
void drawNet(Canvas& canvas, const NetLayout& net, bool cardinals) {
  canvas.circle(net.centreX, net.centreY, net.radius, 1.2);
  for (int d = 0; d < 360; d += 10) {
    double a = d * PI_D / 180.0;
    double length = d % 90 == 0 ? 8.0 : 4.0;
    double sx = std::sin(a), sy = -std::cos(a);
    canvas.line(net.centreX + sx * net.radius, net.centreY + sy * net.radius,
                net.centreX + sx * (net.radius - length),
                net.centreY + sy * (net.radius - length), 0.8);
  }
  canvas.line(net.centreX - 5, net.centreY, net.centreX + 5, net.centreY, 0.8);
  canvas.line(net.centreX, net.centreY - 5, net.centreX, net.centreY + 5, 0.8);
  if (!cardinals) return;
  canvas.font(TEXT_SIZE + 1.0, true);
  canvas.text(net.centreX, net.centreY - net.radius - 6.0, "N", Align::CENTRE);
  canvas.font(SMALL_SIZE);
  canvas.text(net.centreX + net.radius + 5.0, net.centreY + 3.0, "E");
  canvas.text(net.centreX, net.centreY + net.radius + 12.0, "S", Align::CENTRE);
  canvas.text(net.centreX - net.radius - 5.0, net.centreY + 3.0, "W",
              Align::RIGHT);
}

// A small circle about a direction on the net: the part in the lower
// hemisphere in black, the part in the upper one in grey, both folded onto
// the net as their directions are.
void drawSmallCircle(Canvas& canvas, const NetFrame& frame, Direction centre,
                     long double radius, bool dashed, double width) {
  constexpr std::size_t POINTS = 180;
  std::vector<Direction> circle = smallCircle(centre, radius, POINTS);
  if (circle.size() < 2) return;
  canvas.dashed(dashed);
  cairo_t* cr = canvas.cr();
  cairo_set_line_width(cr, width);
  // Runs of points in one hemisphere make one line each; where the circle
  // crosses the rim its two ends lie on opposite sides of the net.
  std::size_t start = 0;
  while (start < circle.size() &&
         isLowerHemisphere(circle[start]) ==
             isLowerHemisphere(
                 circle[(start + circle.size() - 1) % circle.size()])) {
    ++start;
  }
  if (start == circle.size()) start = 0;  // all in one hemisphere
  bool closed = start == 0 && isLowerHemisphere(circle.front()) ==
                                  isLowerHemisphere(circle.back());
  std::size_t count = circle.size();
  for (std::size_t k = 0; k < count;) {
    bool lower = isLowerHemisphere(circle[(start + k) % count]);
    canvas.grey(!lower);
    PlotPoint first = equalAreaPoint(circle[(start + k) % count]);
    cairo_move_to(cr, frame.x(first), frame.y(first));
    ++k;
    while (k < count &&
           isLowerHemisphere(circle[(start + k) % count]) == lower) {
      PlotPoint p = equalAreaPoint(circle[(start + k) % count]);
      cairo_line_to(cr, frame.x(p), frame.y(p));
      ++k;
    }
    if (closed) cairo_close_path(cr);
    cairo_stroke(cr);
  }
  canvas.grey(false);
  canvas.dashed(false);
}

void directionSymbol(Canvas& canvas, const NetFrame& frame, Shape shape,
                     Direction direction, double size, bool halo = false) {
  PlotPoint p = equalAreaPoint(direction);
  canvas.symbol(shape, frame.x(p), frame.y(p), isLowerHemisphere(direction),
                size, halo);
}

// One line of a legend: a symbol (or none) and its text.
class Legend {
 public:
  Legend(Canvas& canvas, double x, double y) : canvas_(canvas), x_(x), y_(y) {}
  void item(std::optional<Shape> shape, bool filled, double size,
            const std::string& text) {
    if (shape) {
      canvas_.symbol(*shape, x_ + 6.0, y_ - 3.5, filled, size);
    }
    canvas_.font(TEXT_SIZE);
    canvas_.text(x_ + 18.0, y_, text);
    y_ += 15.0;
  }
  void pair(Shape shape, double size, const std::string& text) {
    canvas_.symbol(shape, x_ + 1.0, y_ - 3.5, true, size);
    canvas_.symbol(shape, x_ + 11.0, y_ - 3.5, false, size);
    canvas_.font(TEXT_SIZE);
    canvas_.text(x_ + 18.0, y_, text);
    y_ += 15.0;
  }
  void note(const std::string& text) {
    canvas_.font(TEXT_SIZE);
    canvas_.text(x_ + 18.0, y_, text);
    y_ += 15.0;
  }
  double y() const { return y_; }

 private:
  Canvas& canvas_;
  double x_;
  double y_;
};

void titles(Canvas& canvas, FigureSize size, const std::string& title,
            const std::string& subtitle) {
  canvas.font(TITLE_SIZE, true);
  canvas.text(size.width / 2.0, 24.0, title, Align::CENTRE);
  canvas.font(TEXT_SIZE);
  canvas.text(size.width / 2.0, 40.0, subtitle, Align::CENTRE);
}

// The enlarged view beside the net, drawn when a site's directions and
// means lie so close together that the net shows one blot: within
// INSET_SPREAD degrees of the Fisher mean and within INSET_PAGE_SPREAD
// points of it on the net.
constexpr double INSET_SPREAD = 25.0;
constexpr double INSET_PAGE_SPREAD = 45.0;
constexpr NetLayout SITE_INSET{590.0, 200.0, 100.0};
constexpr double SITE_INSET_WIDTH = 720.0;

std::optional<NetFrame> insetFrame(const SiteFigure& figure) {
  if (!figure.fisher || figure.directions.size() < 2) return std::nullopt;
  const Direction mean = figure.fisher->mean;
  std::vector<Direction> shown = figure.directions;
  for (const SiteFigure::Mean& stored : figure.storedMeans) {
    shown.push_back(stored.direction);
  }
  PlotPoint centre = equalAreaPoint(mean);
  double reach = 0.0;
  for (const Direction& d : shown) {
    if (dbl(angleBetween(d, mean)) > INSET_SPREAD) return std::nullopt;
    PlotPoint p = equalAreaPoint(d);
    reach =
        std::max(reach, std::hypot(dbl(p.x - centre.x), dbl(p.y - centre.y)));
  }
  if (figure.fisher->alpha95) {
    // The cone must fit too; its radius on the net is about its angle.
    reach = std::max(reach, dbl(*figure.fisher->alpha95) * PI_D / 180.0 * 1.05);
  }
  if (reach * SITE_NET.radius > INSET_PAGE_SPREAD) return std::nullopt;
  reach = std::max(reach, 0.01);
  return NetFrame{SITE_INSET, centre, 0.85 / reach};
}

// A scale of 1, 2, 5, 10 or 20 degrees, 25 to 70 points long in the inset.
void drawInsetScale(Canvas& canvas, const NetFrame& frame, Direction mean) {
  for (double degreesLong : {1.0, 2.0, 5.0, 10.0, 20.0}) {
    std::vector<Direction> ring = smallCircle(mean, degreesLong, 8);
    if (ring.empty()) return;
    PlotPoint a = equalAreaPoint(mean);
    PlotPoint b = equalAreaPoint(ring.front());
    double length =
        std::hypot(frame.x(b) - frame.x(a), frame.y(b) - frame.y(a));
    if (length < 25.0 && degreesLong < 20.0) continue;
    double left = frame.layout.centreX - frame.layout.radius + 10.0;
    double y = frame.layout.centreY + frame.layout.radius - 12.0;
    canvas.line(left, y, left + length, y, 1.2);
    canvas.line(left, y - 3, left, y + 3, 1.0);
    canvas.line(left + length, y - 3, left + length, y + 3, 1.0);
    canvas.font(SMALL_SIZE);
    canvas.text(left + length + 4.0, y + 3.0, fixed(degreesLong, 0) + "\u00B0");
    return;
  }
}

// What the site's net shows, in a frame: the net itself or its enlarged
// view.
void drawSiteDirections(Canvas& canvas, const NetFrame& frame,
                        const SiteFigure& figure) {
  if (figure.fisher && figure.fisher->alpha95) {
    drawSmallCircle(canvas, frame, figure.fisher->mean, *figure.fisher->alpha95,
                    false, 1.4);
  }
  for (const SiteFigure::Mean& mean : figure.storedMeans) {
    drawSmallCircle(canvas, frame, mean.direction, mean.mad, true, 1.0);
  }
  for (const Direction& direction : figure.directions) {
    directionSymbol(canvas, frame, Shape::CIRCLE, direction, 6.5);
  }
  if (figure.dipole) {
    directionSymbol(canvas, frame, Shape::STAR, *figure.dipole, 13.0);
    directionSymbol(canvas, frame, Shape::STAR, antipode(*figure.dipole), 13.0);
  }
  // The stored mean goes on top: where the two means coincide, the square
  // shows inside the diamond.
  if (figure.fisher) {
    directionSymbol(canvas, frame, Shape::DIAMOND, figure.fisher->mean, 17.0);
  }
  for (const SiteFigure::Mean& mean : figure.storedMeans) {
    directionSymbol(canvas, frame, Shape::SQUARE, mean.direction, 6.0, true);
  }
}

FigureSize siteSize(const SiteFigure& figure) {
  return insetFrame(figure) ? FigureSize{SITE_INSET_WIDTH, SITE_SIZE.height}
                            : SITE_SIZE;
}

void drawSite(cairo_t* cr, const SiteFigure& figure,
              std::vector<DrawnText>* texts) {
  Canvas canvas(cr, texts);
  FigureSize size = siteSize(figure);
  canvas.background(size);
  // The titles stand over the net, whether or not the enlarged view is
  // beside it.
  titles(canvas, SITE_SIZE, figure.title, figure.subtitle);
  NetFrame frame{SITE_NET};
  drawNet(canvas, SITE_NET, true);
  drawSiteDirections(canvas, frame, figure);

  if (std::optional<NetFrame> inset = insetFrame(figure)) {
    const NetLayout& box = SITE_INSET;
    cairo_save(cr);
    cairo_rectangle(cr, box.centreX - box.radius, box.centreY - box.radius,
                    2.0 * box.radius, 2.0 * box.radius);
    cairo_clip(cr);
    drawSiteDirections(canvas, *inset, figure);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, box.centreX - box.radius, box.centreY - box.radius,
                    2.0 * box.radius, 2.0 * box.radius);
    cairo_stroke(cr);
    drawInsetScale(canvas, *inset, figure.fisher->mean);
    canvas.font(TEXT_SIZE, true);
    canvas.text(
        box.centreX, box.centreY - box.radius - 8.0,
        "enlarged \u00D7" + fixed(inset->zoom, 0) + " about the Fisher mean",
        Align::CENTRE);
    // Where the enlarged view lies on the net.
    PlotPoint c = equalAreaPoint(figure.fisher->mean);
    double half = box.radius / (inset->zoom);
    canvas.dashed(true);
    cairo_set_line_width(cr, 0.7);
    cairo_rectangle(cr, frame.x(c) - half, frame.y(c) - half, 2.0 * half,
                    2.0 * half);
    cairo_stroke(cr);
    canvas.dashed(false);
  }

  Legend legend(canvas, 40.0, SITE_NET.centreY + SITE_NET.radius + 36.0);
  std::size_t n = figure.directions.size();
  legend.pair(Shape::CIRCLE, 6.5,
              "DIR directions, N " + std::to_string(n) +
                  " (filled: lower hemisphere, open: upper)");
  if (figure.fisher) {
    const FisherStatistics& f = *figure.fisher;
    std::string alpha = f.alpha95 ? degrees(*f.alpha95) : "undefined";
    legend.item(Shape::DIAMOND, isLowerHemisphere(f.mean), 10.0,
                "Fisher mean D " + degrees(f.mean.declination) + " I " +
                    degrees(f.mean.inclination) + ", \u03B195 " + alpha +
                    " (solid circle)");
    legend.note("N " + std::to_string(f.n) + ", R " + fixed(f.r, 4) + ", k " +
                (std::isinf(f.k)
                     ? std::string("infinite (identical directions)")
                     : compact(f.k)));
  } else {
    legend.note(n == 0 ? "no DIR record: no statistics"
                       : "fewer than two DIR directions: no statistics");
  }
  if (figure.storedMeans.empty()) legend.note("no MED record: no stored mean");
  for (const SiteFigure::Mean& mean : figure.storedMeans) {
    std::string text = "stored mean (MED) D " +
                       degrees(mean.direction.declination) + " I " +
                       degrees(mean.direction.inclination) + ", MAD " +
                       degrees(mean.mad) + " (dashed circle)";
    legend.item(Shape::SQUARE, isLowerHemisphere(mean.direction), 6.0, text);
    if (mean.angleToFisher) {
      legend.note("angle between stored and Fisher mean " +
                  degrees(*mean.angleToFisher));
    }
  }
  if (figure.dipole) {
    Direction dipole = *figure.dipole;
    legend.item(
        Shape::STAR, isLowerHemisphere(dipole), 11.0,
        "axial dipole at the site, D 0\u00B0 I " + degrees(dipole.inclination));
    legend.item(
        Shape::STAR, isLowerHemisphere(antipode(dipole)), 11.0,
        "its antipode, D 180\u00B0 I " + degrees(antipode(dipole).inclination));
  }
  if (figure.leftOut > 0) {
    legend.note(std::to_string(figure.leftOut) +
                " DIR direction(s) left out: inclination beyond \u00B190");
  }
  for (const std::string& note : figure.notes) legend.note(note);
  canvas.font(SMALL_SIZE);
  canvas.text(SITE_NET.centreX, SITE_SIZE.height - 12.0,
              "equal-area projection; directions as in the data file",
              Align::CENTRE);
}

// Steps of a round size: 1, 2 or 5 times a power of ten, about `span` / 5.
double niceStep(double span) {
  if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
  double raw = span / 5.0;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double fraction = raw / power;
  double nice = fraction < 1.5   ? 1.0
                : fraction < 3.5 ? 2.0
                : fraction < 7.5 ? 5.0
                                 : 10.0;
  return nice * power;
}

struct PanelBox {
  double left, top, width, height;
};

// The orthogonal vector diagram: the horizontal projection (north against
// east, filled) and the vertical one (north against down, open), on one
// scale for both axes, N to the right and E and down downwards.
void drawZijderveld(Canvas& canvas, const SampleFigure& figure, PanelBox box) {
  canvas.font(TEXT_SIZE, true);
  canvas.text(box.left + box.width / 2.0, box.top - 8.0,
              "orthogonal vector diagram", Align::CENTRE);
  std::vector<Vector3> points;
  for (const SampleFigure::Step& step : figure.steps) {
    points.push_back(components(step.direction, step.intensity));
  }
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Vector3& v : points) {
    minX = std::min(minX, dbl(v.north));
    maxX = std::max(maxX, dbl(v.north));
    minY = std::min({minY, dbl(v.east), dbl(v.down)});
    maxY = std::max({maxY, dbl(v.east), dbl(v.down)});
  }
  double spanX = maxX - minX;
  double spanY = maxY - minY;
  constexpr double MARGIN = 34.0;
  double usableW = box.width - 2 * MARGIN;
  double usableH = box.height - 2 * MARGIN;
  if (!(spanX > 0.0 || spanY > 0.0) || !std::isfinite(spanX + spanY)) {
    canvas.font(TEXT_SIZE);
    canvas.text(box.left + box.width / 2.0, box.top + box.height / 2.0,
                "no intensity above 0 to draw", Align::CENTRE);
    return;
  }
  // One scale for both axes, so that the diagram keeps the true angles.
  double scale = std::min(spanX > 0 ? usableW / spanX : usableW / spanY,
                          spanY > 0 ? usableH / spanY : usableH / spanX);
  double originX =
      box.left + MARGIN + (usableW - spanX * scale) / 2.0 - minX * scale;
  double originY =
      box.top + MARGIN + (usableH - spanY * scale) / 2.0 - minY * scale;
  auto sx = [&](long double value) { return originX + dbl(value) * scale; };
  auto sy = [&](long double value) { return originY + dbl(value) * scale; };

  // The axes through the origin, across the panel, with a tick every step.
  double left = box.left + 10, right = box.left + box.width - 10;
  double top = box.top + 16, bottom = box.top + box.height - 16;
  canvas.line(left, originY, right, originY, 0.8);
  canvas.line(originX, top, originX, bottom, 0.8);
  double tick = niceStep(std::max(spanX, spanY));
  for (int k = -100; k <= 100; ++k) {
    if (k == 0) continue;
    double x = originX + k * tick * scale;
    double y = originY + k * tick * scale;
    if (x > left && x < right)
      canvas.line(x, originY - 2.5, x, originY + 2.5, 0.6);
    if (y > top && y < bottom)
      canvas.line(originX - 2.5, y, originX + 2.5, y, 0.6);
  }
  canvas.font(TEXT_SIZE, true);
  canvas.text(right + 2.0, originY + 3.5, "N");
  canvas.text(left - 2.0, originY + 3.5, "S", Align::RIGHT);
  canvas.text(originX, top - 4.0, "W, Up", Align::CENTRE);
  canvas.text(originX, bottom + 11.0, "E, Down", Align::CENTRE);

  // The paths, then the points on them.
  cairo_t* cr = canvas.cr();
  cairo_set_line_width(cr, 0.9);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    canvas.line(sx(points[i].north), sy(points[i].east),
                sx(points[i + 1].north), sy(points[i + 1].east), 0.9);
    canvas.dashed(true);
    canvas.line(sx(points[i].north), sy(points[i].down),
                sx(points[i + 1].north), sy(points[i + 1].down), 0.9);
    canvas.dashed(false);
  }
  std::vector<Box> taken;
  for (const Vector3& v : points) {
    taken.push_back(
        {sx(v.north) - 4, sy(v.east) - 4, sx(v.north) + 4, sy(v.east) + 4});
    taken.push_back(
        {sx(v.north) - 4, sy(v.down) - 4, sx(v.north) + 4, sy(v.down) + 4});
  }
  for (const Vector3& v : points) {
    canvas.symbol(Shape::CIRCLE, sx(v.north), sy(v.down), false, 6.0);
    canvas.symbol(Shape::CIRCLE, sx(v.north), sy(v.east), true, 6.0);
  }
  canvas.font(SMALL_SIZE);
  for (std::size_t i = 0; i < points.size(); ++i) {
    canvas.label(sx(points[i].north), sy(points[i].east), figure.steps[i].text,
                 taken);
  }
  canvas.font(SMALL_SIZE);
  canvas.text(box.left + 4.0, box.top + box.height + 14.0,
              "filled: horizontal (N\u2013E), open: vertical (N\u2013Down); "
              "tick " +
                  compact(tick));
  canvas.text(box.left + 4.0, box.top + box.height + 25.0,
              "intensity as in the data file; steps labelled");
}

void drawStepNet(Canvas& canvas, const SampleFigure& figure) {
  NetFrame frame{SAMPLE_NET};
  canvas.font(TEXT_SIZE, true);
  canvas.text(SAMPLE_NET.centreX, SAMPLE_NET.centreY - SAMPLE_NET.radius - 22.0,
              "step directions, equal-area", Align::CENTRE);
  drawNet(canvas, SAMPLE_NET, true);
  cairo_t* cr = canvas.cr();
  for (std::size_t i = 0; i + 1 < figure.steps.size(); ++i) {
    PlotPoint a = equalAreaPoint(figure.steps[i].direction);
    PlotPoint b = equalAreaPoint(figure.steps[i + 1].direction);
    cairo_set_line_width(cr, 0.8);
    cairo_move_to(cr, frame.x(a), frame.y(a));
    cairo_line_to(cr, frame.x(b), frame.y(b));
    cairo_stroke(cr);
  }
  std::vector<Box> taken;
  for (const SampleFigure::Step& step : figure.steps) {
    directionSymbol(canvas, frame, Shape::CIRCLE, step.direction, 6.0);
    PlotPoint p = equalAreaPoint(step.direction);
    taken.push_back(
        {frame.x(p) - 4, frame.y(p) - 4, frame.x(p) + 4, frame.y(p) + 4});
  }
  for (const Direction& direction : figure.directions) {
    directionSymbol(canvas, frame, Shape::STAR, direction, 14.0);
  }
  canvas.font(SMALL_SIZE);
  if (!figure.steps.empty()) {
    PlotPoint first = equalAreaPoint(figure.steps.front().direction);
    canvas.label(frame.x(first), frame.y(first), figure.steps.front().text,
                 taken);
    if (figure.steps.size() > 1) {
      PlotPoint last = equalAreaPoint(figure.steps.back().direction);
      canvas.label(frame.x(last), frame.y(last), figure.steps.back().text,
                   taken);
    }
  }
  canvas.font(SMALL_SIZE);
  double y = SAMPLE_NET.centreY + SAMPLE_NET.radius + 30.0;
  double x = SAMPLE_NET.centreX - SAMPLE_NET.radius;
  canvas.text(x, y,
              "joined in step order; filled: lower hemisphere, open: upper");
  if (!figure.directions.empty()) {
    canvas.text(x, y + 11.0, "star: the sample's DIR direction");
  }
}

void drawDecay(Canvas& canvas, const SampleFigure& figure, PanelBox box) {
  canvas.font(TEXT_SIZE, true);
  canvas.text(box.left + box.width / 2.0, box.top - 8.0,
              "intensity against step", Align::CENTRE);
  long double largest = 0.0L;
  long double minStep = 0.0L, maxStep = 0.0L;
  for (const SampleFigure::Step& step : figure.steps) {
    if (std::isfinite(step.intensity) && step.intensity > largest) {
      largest = step.intensity;
    }
    minStep = std::min(minStep, step.value);
    maxStep = std::max(maxStep, step.value);
  }
  constexpr double AXIS_LEFT = 44.0, AXIS_BOTTOM = 40.0;
  double x0 = box.left + AXIS_LEFT, x1 = box.left + box.width - 12.0;
  double y0 = box.top + box.height - AXIS_BOTTOM, y1 = box.top + 12.0;
  canvas.line(x0, y0, x1, y0, 0.9);
  canvas.line(x0, y0, x0, y1, 0.9);
  canvas.font(SMALL_SIZE);
  for (int k = 0; k <= 5; ++k) {
    double y = y0 + (y1 - y0) * k / 5.0;
    canvas.line(x0 - 3.0, y, x0, y, 0.7);
    canvas.text(x0 - 5.0, y + 3.0, fixed(k / 5.0L, 1), Align::RIGHT);
  }
  if (maxStep <= minStep) maxStep = minStep + 1.0L;
  double span = dbl(maxStep - minStep);
  double tick = niceStep(span);
  auto px = [&](long double v) {
    return x0 + dbl(v - minStep) / span * (x1 - x0);
  };
  double firstTick = std::ceil(dbl(minStep) / tick) * tick;
  for (double t = firstTick; t <= dbl(maxStep) + tick * 1e-9; t += tick) {
    double x = px(t);
    canvas.line(x, y0, x, y0 + 3.0, 0.7);
    canvas.text(x, y0 + 13.0, compact(t), Align::CENTRE);
  }
  canvas.font(TEXT_SIZE);
  canvas.text((x0 + x1) / 2.0, y0 + 30.0, figure.stepAxis, Align::CENTRE);
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_translate(cr, box.left + 10.0, (y0 + y1) / 2.0);
  cairo_rotate(cr, -PI_D / 2.0);
  canvas.text(0.0, 0.0, "J / Jmax", Align::CENTRE);
  cairo_restore(cr);
  if (!(largest > 0.0L)) {
    canvas.text((x0 + x1) / 2.0, (y0 + y1) / 2.0, "no intensity above 0",
                Align::CENTRE);
    return;
  }
  auto py = [&](long double j) { return y0 + dbl(j / largest) * (y1 - y0); };
  for (std::size_t i = 0; i + 1 < figure.steps.size(); ++i) {
    canvas.line(px(figure.steps[i].value), py(figure.steps[i].intensity),
                px(figure.steps[i + 1].value),
                py(figure.steps[i + 1].intensity), 0.9);
  }
  for (const SampleFigure::Step& step : figure.steps) {
    canvas.symbol(Shape::SQUARE, px(step.value), py(step.intensity), true, 5.0);
  }
  canvas.font(SMALL_SIZE);
  canvas.text(x0, box.top + box.height + 14.0,
              "Jmax " + compact(largest) + " (as in the data file)");
}

void drawSample(cairo_t* cr, const SampleFigure& figure,
                std::vector<DrawnText>* texts) {
  Canvas canvas(cr, texts);
  canvas.background(SAMPLE_SIZE);
  titles(canvas, SAMPLE_SIZE, figure.title, figure.subtitle);
  PanelBox zijderveld{20.0, 80.0, 330.0, 330.0};
  drawZijderveld(canvas, figure, zijderveld);
  drawStepNet(canvas, figure);
  PanelBox decay{730.0, 80.0, 330.0, 330.0};
  drawDecay(canvas, figure, decay);
  canvas.font(TEXT_SIZE);
  std::string note;
  if (figure.steps.empty()) {
    note = "no demagnetisation step to draw";
  } else if (figure.steps.size() == 1) {
    note = "one step only: no demagnetisation path";
  }
  if (figure.leftOut > 0) {
    if (!note.empty()) note += "; ";
    note += std::to_string(figure.leftOut) +
            " step(s) left out: inclination beyond \u00B190 or intensity not a "
            "number";
  }
  if (!note.empty()) {
    canvas.text(SAMPLE_SIZE.width / 2.0, 58.0, note, Align::CENTRE);
  }
  canvas.font(SMALL_SIZE);
  canvas.text(SAMPLE_SIZE.width / 2.0, SAMPLE_SIZE.height - 8.0,
              "directions as in the data file", Align::CENTRE);
}

void drawPoles(cairo_t* cr, const PoleFigure& figure,
               std::vector<DrawnText>* texts) {
  Canvas canvas(cr, texts);
  canvas.background(POLE_SIZE);
  titles(canvas, POLE_SIZE, figure.title,
         std::string("equal-area polar projection, ") +
             (figure.north ? "northern" : "southern") + " hemisphere");
  const NetLayout& net = POLE_NET;
  NetFrame frame{net};
  // Parallels every 30 degrees and meridians every 30 degrees.
  cairo_t* c = canvas.cr();
  canvas.grey(true);
  for (int lat = 30; lat <= 60; lat += 30) {
    PlotPoint p = polarPoint({figure.north ? lat * 1.0L : -lat * 1.0L, 0.0L},
                             figure.north);
    canvas.circle(net.centreX, net.centreY,
                  net.radius * std::hypot(dbl(p.x), dbl(p.y)), 0.5);
  }
  for (int lon = 0; lon < 360; lon += 30) {
    PlotPoint rim = polarPoint({0.0L, lon * 1.0L}, figure.north);
    canvas.line(net.centreX, net.centreY, frame.x(rim), frame.y(rim), 0.5);
  }
  canvas.grey(false);
  canvas.circle(net.centreX, net.centreY, net.radius, 1.2);
  (void)c;
  canvas.font(SMALL_SIZE);
  for (int lon = 0; lon < 360; lon += 90) {
    PlotPoint rim = polarPoint({0.0L, lon * 1.0L}, figure.north);
    double x = frame.x(rim), y = frame.y(rim);
    double dx = x - net.centreX, dy = y - net.centreY;
    double length = std::hypot(dx, dy);
    std::string text = lon == 0     ? "0\u00B0"
                       : lon == 180 ? "180\u00B0"
                                    : std::to_string(lon) + "\u00B0E";
    canvas.text(x + dx / length * 16.0, y + dy / length * 16.0 + 3.0, text,
                Align::CENTRE);
  }
  for (int lat = 30; lat <= 60; lat += 30) {
    PolePosition parallel{figure.north ? lat * 1.0L : -lat * 1.0L, 135.0L};
    PlotPoint p = polarPoint(parallel, figure.north);
    canvas.text(frame.x(p) + 3.0, frame.y(p) - 3.0,
                std::to_string(lat) + (figure.north ? "\u00B0N" : "\u00B0S"));
  }

  std::vector<Box> taken;
  for (const PoleFigure::Entry& entry : figure.poles) {
    PlotPoint p = polarPoint(entry.pole, figure.north);
    taken.push_back(
        {frame.x(p) - 4, frame.y(p) - 4, frame.x(p) + 4, frame.y(p) + 4});
  }
  if (figure.mean && figure.mean->alpha95) {
    Direction centre{figure.mean->mean.declination,
                     figure.mean->mean.inclination};
    // Poles are taken as directions of declination = longitude and
    // inclination = latitude; the cone is drawn on the map point by point.
    std::vector<Direction> cone =
        smallCircle(centre, *figure.mean->alpha95, 180);
    cairo_set_line_width(c, 1.4);
    for (std::size_t i = 0; i < cone.size(); ++i) {
      const Direction& d = cone[i];
      PlotPoint p = polarPoint({d.inclination, d.declination}, figure.north);
      if (i == 0) {
        cairo_move_to(c, frame.x(p), frame.y(p));
      } else {
        cairo_line_to(c, frame.x(p), frame.y(p));
      }
    }
    cairo_close_path(c);
    cairo_stroke(c);
  }
  if (figure.mean) {
    PlotPoint p = polarPoint(
        {figure.mean->mean.inclination, figure.mean->mean.declination},
        figure.north);
    canvas.symbol(Shape::DIAMOND, frame.x(p), frame.y(p), true, 12.0);
    taken.push_back(
        {frame.x(p) - 6, frame.y(p) - 6, frame.x(p) + 6, frame.y(p) + 6});
  }
  for (const PoleFigure::Entry& entry : figure.poles) {
    bool here = figure.north ? entry.pole.latitude >= 0.0L
                             : entry.pole.latitude <= 0.0L;
    PolePosition shown = here ? entry.pole
                              : PolePosition{-entry.pole.latitude,
                                             entry.pole.longitude + 180.0L};
    PlotPoint p = polarPoint(shown, figure.north);
    canvas.symbol(Shape::CIRCLE, frame.x(p), frame.y(p), here, 7.0);
  }
  canvas.font(SMALL_SIZE);
  for (const PoleFigure::Entry& entry : figure.poles) {
    bool here = figure.north ? entry.pole.latitude >= 0.0L
                             : entry.pole.latitude <= 0.0L;
    PolePosition shown = here ? entry.pole
                              : PolePosition{-entry.pole.latitude,
                                             entry.pole.longitude + 180.0L};
    PlotPoint p = polarPoint(shown, figure.north);
    canvas.label(frame.x(p), frame.y(p), entry.label, taken);
  }

  Legend legend(canvas, 40.0, net.centreY + net.radius + 40.0);
  legend.item(Shape::CIRCLE, true, 7.0,
              "virtual geomagnetic pole of a MED record, labelled by site");
  legend.item(Shape::CIRCLE, false, 7.0,
              "antipode of a pole in the other hemisphere");
  if (figure.mean) {
    const FisherStatistics& m = *figure.mean;
    std::string a95 = m.alpha95 ? degrees(*m.alpha95) : "undefined";
    legend.item(Shape::DIAMOND, true, 10.0,
                "mean pole lat " + degrees(m.mean.inclination) + " lon " +
                    degrees(m.mean.declination) + ", A95 " + a95 + " (circle)");
    legend.note("N " + std::to_string(m.n) + ", K " +
                (std::isinf(m.k) ? std::string("infinite") : compact(m.k)) +
                "; poles of the other hemisphere taken by their antipodes");
  } else {
    legend.note(figure.poles.size() < 2 ? "fewer than two poles: no mean pole"
                                        : "no mean pole");
  }
  if (figure.leftOut > 0) {
    legend.note(std::to_string(figure.leftOut) +
                " pole(s) left out: not a number");
  }
}

cairo_status_t appendBytes(void* closure, const unsigned char* data,
                           unsigned int length) {
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws once on the surface of the format and returns its bytes.
std::string render(ImageFormat format, FigureSize size,
                   const std::function<void(cairo_t*)>& draw) {
  std::string bytes;
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case ImageFormat::SVG:
      surface = cairo_svg_surface_create_for_stream(appendBytes, &bytes,
                                                    size.width, size.height);
      break;
    case ImageFormat::PDF:
      surface = cairo_pdf_surface_create_for_stream(appendBytes, &bytes,
                                                    size.width, size.height);
      break;
    case ImageFormat::PNG:
      surface = cairo_image_surface_create(
          CAIRO_FORMAT_RGB24, static_cast<int>(size.width * PNG_SCALE),
          static_cast<int>(size.height * PNG_SCALE));
      break;
  }
  cairo_t* cr = cairo_create(surface);
  if (format == ImageFormat::PNG) cairo_scale(cr, PNG_SCALE, PNG_SCALE);
  draw(cr);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (format == ImageFormat::PNG && status == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    status = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  }
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    // No overlong forms of two bytes, no surrogates, nothing beyond U+10FFFF.
    if (length == 2 && c < 0xC2) return false;
    if (length == 3) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0))
        return false;
    }
    if (length == 4) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xF0 && next < 0x90) || c > 0xF4 ||
          (c == 0xF4 && next >= 0x90)) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

}  // namespace

std::string displayText(std::string_view bytes) {
  bool valid = isValidUtf8(bytes);
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      text += '?';
    } else if (byte < 0x80 || valid) {
      text += c;
    } else {
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::string_view formatExtension(ImageFormat format) {
  switch (format) {
    case ImageFormat::SVG:
      return "svg";
    case ImageFormat::PDF:
      return "pdf";
    case ImageFormat::PNG:
      return "png";
  }
  return "svg";
}

std::string renderSiteFigure(const SiteFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts) {
  return render(format, siteSize(figure),
                [&](cairo_t* cr) { drawSite(cr, figure, texts); });
}

std::string renderSampleFigure(const SampleFigure& figure, ImageFormat format,
                               std::vector<DrawnText>* texts) {
  return render(format, SAMPLE_SIZE,
                [&](cairo_t* cr) { drawSample(cr, figure, texts); });
}

std::string renderPoleFigure(const PoleFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts) {
  return render(format, POLE_SIZE,
                [&](cairo_t* cr) { drawPoles(cr, figure, texts); });
}

void releaseDrawingCaches() {
  cairo_debug_reset_static_data();
  FcFini();
}

NetLayout siteNetLayout() { return SITE_NET; }
NetLayout sampleNetLayout() { return SAMPLE_NET; }
NetLayout poleNetLayout() { return POLE_NET; }
FigureSize siteFigureSize(const SiteFigure& figure) { return siteSize(figure); }
NetLayout siteInsetLayout() { return SITE_INSET; }
FigureSize sampleFigureSize() { return SAMPLE_SIZE; }
FigureSize poleFigureSize() { return POLE_SIZE; }

}  // namespace tervix
