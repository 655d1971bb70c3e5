// The site figure: the equal-area plot of a site's directions and means,
// with an enlarged view beside it when they cluster tightly.
#include <algorithm>
#include <cmath>
#include <optional>

#include "plot/canvas.h"
#include "plot/figures.h"

namespace tervix {
namespace {

// The page size without the enlarged view. With it only the width grows, to 720, so the net,
// legend and footer keep their places.
constexpr FigureSize SITE_SIZE{500.0, 610.0};
constexpr NetLayout SITE_NET{250.0, 262.0, 190.0};

// The enlarged view beside the net, drawn when a site's directions and
// means lie so close together that the net shows one blot: within
// INSET_SPREAD degrees of the Fisher mean and within INSET_PAGE_SPREAD
// points of it on the net.
constexpr double INSET_SPREAD = 25.0;
// Measured on the page: 45 of the net's 190 points is a reach of about 0.24 of its radius.
constexpr double INSET_PAGE_SPREAD = 45.0;
constexpr NetLayout SITE_INSET{590.0, 200.0, 100.0};
constexpr double SITE_INSET_WIDTH = 720.0;

// Gives the frame of the enlarged view, or nothing when there is to be none. Both siteSize and
// drawSite ask it with the same figure, so the page is widened exactly when the view is drawn; the
// answer must go on depending on the figure alone.
std::optional<NetFrame> insetFrame(const SiteFigure& figure) {
  if (!figure.fisher || figure.directions.size() < 2) return std::nullopt;
  const Direction mean = figure.fisher->mean;
  // A copy, to which the stored means are added, so that one lying far off also rules out the
  // enlarged view.
  std::vector<Direction> shown = figure.directions;
  for (const SiteFigure::Mean& stored : figure.storedMeans) {
    shown.push_back(stored.direction);
  }
  PlotPoint centre = equalAreaPoint(mean);
  double reach = 0.0;
  for (const Direction& d : shown) {
    // The angle is tested besides the distance on the page because both hemispheres share the net:
    // directions at I 80 and I -80 can fall near each other there while lying far apart in space.
    if (dbl(angleBetween(d, mean)) > INSET_SPREAD) return std::nullopt;
    PlotPoint p = equalAreaPoint(d);
    reach =
        std::max(reach, std::hypot(dbl(p.x - centre.x), dbl(p.y - centre.y)));
  }
  // Degrees become radians with 5 percent to spare: an α95 of 10° gives about 0.183, or 35 points
  // on the net, which is within the limit of 45.
  if (figure.fisher->alpha95) {
    // The cone must fit too; its radius on the net is about its angle.
    reach = std::max(reach, dbl(*figure.fisher->alpha95) * PI_D / 180.0 * 1.05);
  }
  if (reach * SITE_NET.radius > INSET_PAGE_SPREAD) return std::nullopt;
  // Identical directions would give a reach of 0 and an infinite zoom; the floor of 0.01 holds the
  // zoom to 85 at most. A reach of 0.183 gives about 4.6.
  reach = std::max(reach, 0.01);
  return NetFrame{SITE_INSET, centre, 0.85 / reach};
}

// A scale of 1, 2, 5, 10 or 20 degrees, 25 to 70 points long in the inset.
void drawInsetScale(Canvas& canvas, const NetFrame& frame, Direction mean) {
  for (double degreesLong : {1.0, 2.0, 5.0, 10.0, 20.0}) {
    // The length of an angle is found by projecting the mean and one point of the ring at that
    // angle from it, then measuring between them in the inset.
    std::vector<Direction> ring = smallCircle(mean, degreesLong, 8);
    if (ring.empty()) return;
    PlotPoint a = equalAreaPoint(mean);
    PlotPoint b = equalAreaPoint(ring.front());
    double length =
        std::hypot(frame.x(b) - frame.x(a), frame.y(b) - frame.y(a));
    // Takes the first angle that is at least 25 points long: if 1° measures about 10 points, 2° is
    // still too short and 5° is drawn. The last candidate, 20°, is accepted at any length, so the
    // loop does not run out without a scale.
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
  // The circles come first so that the symbols lie on top of them. The frame alone decides place
  // and enlargement, which lets the net and the inset show the same content from one function.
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
  // Both ends of the dipole axis are marked, so a site can be compared with either polarity.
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
    // The clip keeps symbols and circles that lie outside the view from spilling over the page.
    // Only the restore lifts it; without that the border, the caption and the legend would be cut
    // to the box.
    cairo_save(cr);
    cairo_rectangle(cr, box.centreX - box.radius, box.centreY - box.radius,
                    2.0 * box.radius, 2.0 * box.radius);
    cairo_clip(cr);
    drawSiteDirections(canvas, *inset, figure);
    cairo_restore(cr);
    // The border is drawn after the restore, as the clip would cut away the outer half of its
    // line, and it then also covers symbols cut off at the edge.
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, box.centreX - box.radius, box.centreY - box.radius,
                    2.0 * box.radius, 2.0 * box.radius);
    cairo_stroke(cr);
    // The Fisher mean is known to be present here, because insetFrame gives no frame without one.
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

  // The legend starts at y 488, 36 points below the rim, and grows downwards by entries. The
  // footer stands at y 598, so added entries use up the room between.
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
    // Identical directions make k infinite, which is written in words and not passed to compact as
    // a number.
    legend.note("N " + std::to_string(f.n) + ", R " + fixed(f.r, 4) + ", k " +
                (std::isinf(f.k)
                     ? std::string("infinite (identical directions)")
                     : compact(f.k)));
  } else {
    // The two wordings tell a site without any direction from one with too few for a mean.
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
    // The angle is optional and its line is left out when there is none to give.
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
    // Turning a direction round changes the sign of its inclination, so a dipole at D 0°, I 60°
    // has its antipode at D 180°, I -60°. The declinations are fixed text; only the inclinations
    // are read from the figure.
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

}  // namespace

std::string renderSiteFigure(const SiteFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts) {
  // The size has to come from the figure before drawing begins, and drawSite works it out again
  // for its background; both go through siteSize so that they agree.
  return render(format, siteSize(figure),
                [&](cairo_t* cr) { drawSite(cr, figure, texts); });
}

NetLayout siteNetLayout() { return SITE_NET; }
// Returned whether or not a figure has the enlarged view; the width from siteFigureSize tells the
// two apart.
NetLayout siteInsetLayout() { return SITE_INSET; }
FigureSize siteFigureSize(const SiteFigure& figure) { return siteSize(figure); }

}  // namespace tervix
