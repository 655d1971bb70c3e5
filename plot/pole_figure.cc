// The pole map: the sites' virtual geomagnetic poles on an equal-area polar
// projection, with their mean pole and its A95.
#include <cmath>
#include <string>

#include "plot/canvas.h"
#include "plot/figures.h"

namespace tervix {
namespace {

// The net reaches from x 60 to 440 and from y 72 to 452, in page points with y downwards. The
// legend begins at y 492, so a larger radius or a lower centre needs a taller page too.
constexpr FigureSize POLE_SIZE{500.0, 575.0};
constexpr NetLayout POLE_NET{250.0, 262.0, 190.0};

// Paints in layers, as later drawing covers earlier: grid and rim, A95 circle, mean, poles, then
// labels. Symbols are placed through polarPoint, which gives a position relative to the net, and
// then through frame, which gives page points.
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
    // Only the distance from the centre is used, so the longitude may be any. The latitude takes
    // the sign of the hemisphere shown. On an equal-area map with a rim of 1, latitude 30 lies at
    // √2 · sin 30°, about 0.71, which is 134 points here.
    PlotPoint p = polarPoint({figure.north ? lat * 1.0L : -lat * 1.0L, 0.0L},
                             figure.north);
    canvas.circle(net.centreX, net.centreY,
                  net.radius * std::hypot(dbl(p.x), dbl(p.y)), 0.5);
  }
  for (int lon = 0; lon < 360; lon += 30) {
    PlotPoint rim = polarPoint({0.0L, lon * 1.0L}, figure.north);
    canvas.line(net.centreX, net.centreY, frame.x(rim), frame.y(rim), 0.5);
  }
  // The rim comes after the grey grid so that its full tone covers the outer ends of the
  // meridians.
  canvas.grey(false);
  canvas.circle(net.centreX, net.centreY, net.radius, 1.2);
  (void)c;
  canvas.font(SMALL_SIZE);
  for (int lon = 0; lon < 360; lon += 90) {
    PlotPoint rim = polarPoint({0.0L, lon * 1.0L}, figure.north);
    double x = frame.x(rim), y = frame.y(rim);
    // Dividing the offset by its length gives the outward direction, so each label stands 16
    // points beyond the rim whatever its longitude. The extra 3 points lower the text's baseline
    // to centre it by height.
    double dx = x - net.centreX, dy = y - net.centreY;
    double length = std::hypot(dx, dy);
    std::string text = lon == 0     ? "0\u00B0"
                       : lon == 180 ? "180\u00B0"
                                    : std::to_string(lon) + "\u00B0E";
    canvas.text(x + dx / length * 16.0, y + dy / length * 16.0 + 3.0, text,
                Align::CENTRE);
  }
  for (int lat = 30; lat <= 60; lat += 30) {
    // Longitude 135 runs midway between the meridians drawn at 120 and 150, which keeps these
    // labels off the grid lines.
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
      // The order turns round here: a Direction holds declination, the longitude, first, while a
      // PolePosition holds latitude first.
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
  // A pole of the other hemisphere is shown as its antipode, open.
  auto inHemisphere = [&](const PoleFigure::Entry& entry) {
    // A pole on the equator passes the test for either hemisphere, so it is drawn filled at its
    // own longitude and never turned into its antipode.
    return figure.north ? entry.pole.latitude >= 0.0L
                        : entry.pole.latitude <= 0.0L;
  };
  // For a northern map a pole at latitude -50, longitude 200 becomes 50 and 380. The longitude is
  // not brought back below 360; 380 is the same meridian as 20.
  auto pointOf = [&](const PoleFigure::Entry& entry) {
    PolePosition shown =
        inHemisphere(entry)
            ? entry.pole
            : PolePosition{-entry.pole.latitude, entry.pole.longitude + 180.0L};
    return polarPoint(shown, figure.north);
  };
  for (const PoleFigure::Entry& entry : figure.poles) {
    PlotPoint p = pointOf(entry);
    canvas.symbol(Shape::CIRCLE, frame.x(p), frame.y(p), inHemisphere(entry),
                  7.0);
  }
  canvas.font(SMALL_SIZE);
  // A second pass, so that no symbol is painted over a label.
  for (const PoleFigure::Entry& entry : figure.poles) {
    PlotPoint p = pointOf(entry);
    canvas.label(frame.x(p), frame.y(p), entry.label, taken);
  }

  Legend legend(canvas, 40.0, net.centreY + net.radius + 40.0);
  legend.item(Shape::CIRCLE, true, 7.0,
              "virtual geomagnetic pole of a MED record, labelled by site");
  legend.item(Shape::CIRCLE, false, 7.0,
              "antipode of a pole in the other hemisphere");
  if (figure.mean) {
    const FisherStatistics& m = *figure.mean;
    // A mean can exist without an A95; the diamond is then drawn without a circle and the legend
    // says "undefined".
    std::string a95 = m.alpha95 ? degrees(*m.alpha95) : "undefined";
    legend.item(Shape::DIAMOND, true, 10.0,
                "mean pole lat " + degrees(m.mean.inclination) + " lon " +
                    degrees(m.mean.declination) + ", A95 " + a95 + " (circle)");
    legend.note("N " + std::to_string(m.n) + ", K " +
                (std::isinf(m.k) ? std::string("infinite") : compact(m.k)) +
                "; poles of the other hemisphere taken by their antipodes");
  } else {
    // With two or more poles the reason for the lack of a mean is not known here, so the note
    // gives none.
    legend.note(figure.poles.size() < 2 ? "fewer than two poles: no mean pole"
                                        : "no mean pole");
  }
  if (figure.leftOut > 0) {
    legend.note(std::to_string(figure.leftOut) +
                " pole(s) left out: not a number");
  }
}

}  // namespace

std::string renderPoleFigure(const PoleFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts) {
  // The lambda holds references to the arguments, so it can be called only while this call lasts.
  return render(format, POLE_SIZE,
                [&](cairo_t* cr) { drawPoles(cr, figure, texts); });
}

NetLayout poleNetLayout() { return POLE_NET; }
FigureSize poleFigureSize() { return POLE_SIZE; }

}  // namespace tervix
