// The drawing verbs of the figures. Everything is black on white, told
// apart by shape and fill, so that the plots survive a black-and-white
// printer: lower-hemisphere directions filled, upper-hemisphere ones open.
#include "plot/canvas.h"

#include <algorithm>
#include <array>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <charconv>
#include <cmath>
#include <utility>

namespace tervix {
namespace {

// PNGs are drawn at twice the points, for screens and print.
constexpr double PNG_SCALE = 2.0;

// Cairo's write callback for the three formats. The closure is the string that render owns, and it
// grows by each chunk in the order of the calls. The string must outlive the surface, since SVG
// and PDF surfaces still write while they are being finished.
cairo_status_t appendBytes(void* closure, const unsigned char* data,
                           unsigned int length) {
  static_cast<std::string*>(closure)->append(
      reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Judges the text as a whole, because displayText makes one choice for all its bytes. The first
// byte of a sequence gives its length, the following ones must begin with the bits 10, and the
// first two together rule out the forbidden ranges. Empty text is valid.
bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // 0xC2 shifted right by five is 6, hence two bytes, as in C2 B0 for the degree sign. A
    // continuation byte such as 0xB0 in first place matches no pattern and gives 0.
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    // Tested before the following bytes are read, so a sequence cut off by the end of the text is
    // refused and not read past.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    // No overlong forms of two bytes, no surrogates, nothing beyond U+10FFFF.
    if (length == 2 && c < 0xC2) return false;
    // E0 with a second byte below A0 would encode something under U+0800, which fits in two bytes;
    // ED with A0 or more would be a surrogate.
    if (length == 3) {
      auto next = static_cast<unsigned char>(text[i + 1]);
      if ((c == 0xE0 && next < 0xA0) || (c == 0xED && next >= 0xA0))
        return false;
    }
    // F0 with a second byte below 90 would encode something under U+10000, which fits in three
    // bytes; F4 with 90 or more, or a higher first byte, lies beyond U+10FFFF.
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

// A number with `digits` decimals, without a minus on a rounded zero.
std::string fixed(long double value, int digits) {
  // Minus infinity gives "undefined" like a NaN, for which the comparison is false.
  if (!std::isfinite(value)) return value > 0 ? "inf" : "undefined";
  char buffer[64];
  double v = dbl(value);
  // to_chars ignores the locale, so the decimal separator is a point everywhere. A number too long
  // for the buffer gives an empty text.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v,
                                 std::chars_format::fixed, digits);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // With one decimal, -0.04 is written -0.0, which holds nothing but minus, zeros and point, and
  // becomes 0.0. A text of -0.1 keeps its sign.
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
  // The general form turns to an exponent when the number is large or tiny: 1234567 becomes
  // 1.235e+06, while 0.5 stays 0.5.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, dbl(value),
                                 std::chars_format::general, 4);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

std::string degrees(long double value) { return fixed(value, 1) + "\u00B0"; }

// Sends a unit vector through the transformation in force to learn how many device units a point
// takes: 2 in a PNG from render, 1 in SVG and PDF. Scaling the context after this would falsify
// the noted text positions. The context and the list are borrowed and must outlive the canvas.
Canvas::Canvas(cairo_t* cr, std::vector<DrawnText>* texts)
    : cr_(cr), texts_(texts) {
  double x = 1.0, y = 0.0;
  cairo_user_to_device_distance(cr_, &x, &y);
  scale_ = std::hypot(x, y);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
}

void Canvas::background(FigureSize size) {
  cairo_set_source_rgb(cr_, 1, 1, 1);
  cairo_rectangle(cr_, 0, 0, size.width, size.height);
  cairo_fill(cr_);
  // line, circle and text set no colour of their own, so they rely on the source being left black.
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

void Canvas::font(double size, bool bold) {
  cairo_select_font_face(
      cr_, FONT, CAIRO_FONT_SLANT_NORMAL,
      bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr_, size);
}

// Measures with the font now selected, so font comes first. The width is the advance, and
// y_bearing is negative for ink above the baseline: with y at 100, a bearing of -7 and a height of
// 9 give a top of 93 and a bottom of 102.
Box Canvas::textBox(double x, double y, const std::string& text, Align align) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr_, text.c_str(), &extents);
  double left = x;
  if (align == Align::CENTRE) left = x - extents.x_advance / 2.0;
  if (align == Align::RIGHT) left = x - extents.x_advance;
  return {left, y + extents.y_bearing, left + extents.x_advance,
          y + extents.y_bearing + extents.height};
}

void Canvas::text(double x, double y, const std::string& bytes, Align align) {
  // Converted before measuring, so that the width belongs to the text as drawn. Cairo puts the
  // whole context into an error state when it is shown invalid UTF-8.
  std::string text = displayText(bytes);
  Box box = textBox(x, y, text, align);
  cairo_move_to(cr_, box.left, y);
  cairo_show_text(cr_, text.c_str());
  if (texts_ != nullptr) {
    // Where the text's origin lies on the page, in points, whatever
    // transformation (the rotated axis title) is in force.
    double ux = box.left, uy = y;
    cairo_user_to_device(cr_, &ux, &uy);
    // Dividing by the scale makes the formats agree: a device x of 240 in a PNG is noted as 120,
    // as it would be in the SVG.
    texts_->push_back({text, ux / scale_, uy / scale_});
  }
}

// Takes the first free place of six: above and below on the right, the same on the left, then
// level with the point on either side. Earlier labels keep their places, so the order of calls
// decides who yields. On false nothing is drawn and the list is unchanged.
bool Canvas::label(double x, double y, const std::string& text,
                   std::vector<Box>& taken) {
  constexpr double GAP = 5.0;
  const std::array<std::pair<double, double>, 6> places = {{{GAP, -GAP},
                                                            {GAP, GAP + 6.0},
                                                            {-GAP, -GAP},
                                                            {-GAP, GAP + 6.0},
                                                            {GAP + 2.0, 3.0},
                                                            {-GAP - 2.0, 3.0}}};
  for (auto [dx, dy] : places) {
    Align align = dx > 0 ? Align::LEFT : Align::RIGHT;
    Box box = textBox(x + dx, y + dy, text, align);
    // The padded box is both tested and stored, so two labels stay at least two units apart.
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

void Canvas::line(double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_width(cr_, width);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

void Canvas::circle(double x, double y, double r, double width) {
  cairo_set_line_width(cr_, width);
  // cairo_arc would otherwise draw a line from the current point, which an earlier text leaves
  // behind.
  cairo_new_sub_path(cr_);
  cairo_arc(cr_, x, y, r, 0.0, 2.0 * PI_D);
  cairo_stroke(cr_);
}

void Canvas::symbol(Shape shape, double x, double y, bool filled, double size,
                    bool halo) {
  if (halo) {
    outline(shape, x, y, size);
    cairo_set_source_rgb(cr_, 1, 1, 1);
    // Half of the width, 1.5, falls outside the outline. The black stroke later covers 0.5 of
    // that, which leaves a white rim one unit wide.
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
  // The path kept by the fill is stroked in black, and black stays the source afterwards, so a
  // grey set before a symbol does not outlast it.
  cairo_set_source_rgb(cr_, 0, 0, 0);
  cairo_set_line_width(cr_, 1.0);
  cairo_stroke(cr_);
}

// Lays the path without painting it; the caller fills or strokes. Any path left over is dropped
// first.
void Canvas::outline(Shape shape, double x, double y, double size) {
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
        // Ten corners, 36 degrees apart, alternate between the tips and the notches; at size 10
        // their radii are 5 and 2. The first angle is -90 degrees, which points up because y grows
        // downward on the page.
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

void Canvas::dashed(bool on) {
  if (on) {
    // The round caps lengthen a dash by half the line width at both ends, so at width 1 it shows
    // as about 5 on and 2 off.
    const double pattern[] = {4.0, 3.0};
    cairo_set_dash(cr_, pattern, 2, 0.0);
  } else {
    cairo_set_dash(cr_, nullptr, 0, 0.0);
  }
}

void Canvas::grey(bool on) {
  double level = on ? 0.55 : 0.0;
  cairo_set_source_rgb(cr_, level, level, level);
}

// The equal-area net: its rim with a tick every 10 degrees, longer ones at
// the cardinal points, the centre cross and N.
void drawNet(Canvas& canvas, const NetLayout& net, bool cardinals) {
  canvas.circle(net.centreX, net.centreY, net.radius, 1.2);
  for (int d = 0; d < 360; d += 10) {
    double a = d * PI_D / 180.0;
    double length = d % 90 == 0 ? 8.0 : 4.0;
    // The angle runs clockwise from the top, so the sine goes to x and the negated cosine to y: 90
    // degrees gives (1, 0), the east point.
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
  // This font stays selected on return, so a caller sets its own before its next text.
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
  // Seeks a point whose predecessor is in the other hemisphere, so that no run is split by the end
  // of the array. With points 10 to 99 lower and the rest upper, start becomes 10 and the runs are
  // 10 to 99 and 100 round to 9. Adding size - 1 keeps the unsigned index from going below zero.
  while (start < circle.size() &&
         isLowerHemisphere(circle[start]) ==
             isLowerHemisphere(
                 circle[(start + circle.size() - 1) % circle.size()])) {
    ++start;
  }
  if (start == circle.size()) start = 0;  // all in one hemisphere
  // Start is also 0 when the first point itself begins a run, so the first and last points are
  // compared: they agree only if the circle was never split.
  bool closed = start == 0 && isLowerHemisphere(circle.front()) ==
                                  isLowerHemisphere(circle.back());
  std::size_t count = circle.size();
  // Each pass draws one run; k counts points from start, is advanced inside the body, and wraps
  // through the modulo.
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
  // Lines drawn later expect a black, solid pen.
  canvas.grey(false);
  canvas.dashed(false);
}

void directionSymbol(Canvas& canvas, const NetFrame& frame, Shape shape,
                     Direction direction, double size, bool halo) {
  PlotPoint p = equalAreaPoint(direction);
  canvas.symbol(shape, frame.x(p), frame.y(p), isLowerHemisphere(direction),
                size, halo);
}

void Legend::item(std::optional<Shape> shape, bool filled, double size,
                  const std::string& text) {
  // y_ is the baseline of the text, and the symbol's centre sits 3.5 above it. The symbol must
  // come before note, which moves y_ down to the next line.
  if (shape) canvas_.symbol(*shape, x_ + 6.0, y_ - 3.5, filled, size);
  note(text);
}

// The centres lie five units to either side of the one item uses, so both kinds of line share a
// column and the text starts clear of them.
void Legend::pair(Shape shape, double size, const std::string& text) {
  canvas_.symbol(shape, x_ + 1.0, y_ - 3.5, true, size);
  canvas_.symbol(shape, x_ + 11.0, y_ - 3.5, false, size);
  note(text);
}

void Legend::note(const std::string& text) {
  canvas_.font(TEXT_SIZE);
  canvas_.text(x_ + 18.0, y_, text);
  y_ += 15.0;
}

void titles(Canvas& canvas, FigureSize size, const std::string& title,
            const std::string& subtitle) {
  canvas.font(TITLE_SIZE, true);
  canvas.text(size.width / 2.0, 24.0, title, Align::CENTRE);
  canvas.font(TEXT_SIZE);
  canvas.text(size.width / 2.0, 40.0, subtitle, Align::CENTRE);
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
      // The cast drops a fraction of a pixel: 400.3 points give 800 pixels. An image of this
      // format starts out black, so the drawing has to paint its own background.
      surface = cairo_image_surface_create(
          CAIRO_FORMAT_RGB24, static_cast<int>(size.width * PNG_SCALE),
          static_cast<int>(size.height * PNG_SCALE));
      break;
  }
  cairo_t* cr = cairo_create(surface);
  if (format == ImageFormat::PNG) cairo_scale(cr, PNG_SCALE, PNG_SCALE);
  draw(cr);
  // A cairo context keeps its first error and ignores later drawing, so one look after draw covers
  // all of it. It has to be taken before the context is destroyed.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (format == ImageFormat::PNG && status == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    // Unlike the other two formats, which stream through the surface, the image is encoded here,
    // after drawing has succeeded.
    status = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  }
  // SVG and PDF write the rest of their output here, so the bytes are complete, and a late error
  // is visible, only after this call.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // Drops a partly written image, so the caller gets either a whole one or an empty string.
  if (status != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

// Control characters become question marks. In valid UTF-8 the other bytes pass unchanged; a
// single invalid sequence makes all high bytes be read as Latin-1. The result is valid UTF-8
// either way.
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
      // Spreads the eight bits over two bytes: B0 becomes C2 B0, and E9 becomes C3 A9.
      text += static_cast<char>(0xC0 | (byte >> 6));
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

}  // namespace tervix
