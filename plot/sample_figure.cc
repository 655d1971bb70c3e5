// The sample figure: the orthogonal vector diagram, the step directions on
// an equal-area net and the decay of intensity, side by side.
#include <algorithm>
#include <cmath>

#include "plot/canvas.h"
#include "plot/figures.h"

namespace tervix {
namespace {

// The three panels share this width: the vector diagram from x 20 to 350, the net from 390 to 690
// and the decay plot from 730 to 1060. Moving one means checking the gaps to its neighbours.
constexpr FigureSize SAMPLE_SIZE{1080.0, 470.0};
constexpr NetLayout SAMPLE_NET{540.0, 245.0, 150.0};

// Steps of a round size: 1, 2 or 5 times a power of ten, about `span` / 5.
double niceStep(double span) {
  // Written as a negated comparison so that a NaN span is caught with zero and negative ones. The
  // logarithm below needs a positive finite number, and callers divide by or step with the result,
  // so the fallback is 1 and not 0.
  if (!(span > 0.0) || !std::isfinite(span)) return 1.0;
  double raw = span / 5.0;
  double power = std::pow(10.0, std::floor(std::log10(raw)));
  double fraction = raw / power;
  // The fraction lies from 1 up to 10. A span of 330 gives raw 66, power 10 and fraction 6.6, so
  // the step is 50; a span of 40 gives raw 8 and rounds up to 10.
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
  // One point for each step in the same order, since the labels below pair points[i] with
  // figure.steps[i].
  std::vector<Vector3> points;
  for (const SampleFigure::Step& step : figure.steps) {
    points.push_back(components(step.direction, step.intensity));
  }
  // The ranges start at 0 and not at the first point, so the origin is inside them and both axes
  // cross within the panel, even when, say, every north value lies between 3 and 5.
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const Vector3& v : points) {
    minX = std::min(minX, dbl(v.north));
    maxX = std::max(maxX, dbl(v.north));
    // East and down are drawn along the same page axis and must share one range, or one of the two
    // paths could leave the panel.
    minY = std::min({minY, dbl(v.east), dbl(v.down)});
    maxY = std::max({maxY, dbl(v.east), dbl(v.down)});
  }
  double spanX = maxX - minX;
  double spanY = maxY - minY;
  constexpr double MARGIN = 34.0;
  double usableW = box.width - 2 * MARGIN;
  double usableH = box.height - 2 * MARGIN;
  // Leaves before the divisions below when there is no step, when every component is 0 or when a
  // range is infinite; no scale could be worked out then.
  if (!(spanX > 0.0 || spanY > 0.0) || !std::isfinite(spanX + spanY)) {
    canvas.font(TEXT_SIZE);
    canvas.text(box.left + box.width / 2.0, box.top + box.height / 2.0,
                "no intensity above 0 to draw", Align::CENTRE);
    return;
  }
  // One scale for both axes, so that the diagram keeps the true angles.
  double scale = std::min(spanX > 0 ? usableW / spanX : usableW / spanY,
                          spanY > 0 ? usableH / spanY : usableH / spanX);
  // Half the unused width goes on each side, then the origin moves right by the part of the range
  // below 0. With a left edge of 20, spanX 4, scale 65.5 and minX -1, nothing is unused and the
  // origin falls at 20 + 34 + 65.5 = 119.5, which puts minX on the margin at 54.
  double originX =
      box.left + MARGIN + (usableW - spanX * scale) / 2.0 - minX * scale;
  double originY =
      box.top + MARGIN + (usableH - spanY * scale) / 2.0 - minY * scale;
  auto sx = [&](long double value) { return originX + dbl(value) * scale; };
  // No change of sign is needed: page y grows downwards, and so do east and down in this diagram.
  auto sy = [&](long double value) { return originY + dbl(value) * scale; };

  // The axes through the origin, across the panel, with a tick every step.
  double left = box.left + 10, right = box.left + box.width - 10;
  double top = box.top + 16, bottom = box.top + box.height - 16;
  canvas.line(left, originY, right, originY, 0.8);
  canvas.line(originX, top, originX, bottom, 0.8);
  double tick = niceStep(std::max(spanX, spanY));
  // In this square panel ticks stand at least about 30 points apart, because niceStep never goes
  // below 0.57 of a fifth of the span. A hundred each way therefore passes the panel's edges, and
  // the range tests drop the ticks that fall outside the axes.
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
  // Writing i + 1 < size keeps an empty list from wrapping round, as size - 1 would. Dashes are
  // switched on for the vertical path only and off again at once, or the next horizontal segment
  // would be dashed too.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    canvas.line(sx(points[i].north), sy(points[i].east),
                sx(points[i + 1].north), sy(points[i + 1].east), 0.9);
    canvas.dashed(true);
    canvas.line(sx(points[i].north), sy(points[i].down),
                sx(points[i + 1].north), sy(points[i + 1].down), 0.9);
    canvas.dashed(false);
  }
  std::vector<Box> taken;
  // Both projections of a step reserve a box, though only the horizontal one gets a label, because
  // that label may come near either symbol.
  for (const Vector3& v : points) {
    taken.push_back(
        {sx(v.north) - 4, sy(v.east) - 4, sx(v.north) + 4, sy(v.east) + 4});
    taken.push_back(
        {sx(v.north) - 4, sy(v.down) - 4, sx(v.north) + 4, sy(v.down) + 4});
  }
  for (const Vector3& v : points) {
    // The open symbol goes first, so where a step's east and down values are equal the filled one
    // stays visible on top.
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
    // Steps are joined by straight lines on the page, not by great-circle arcs, so a line shows
    // the order of steps and not the directions between them.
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
  // Guards front and back, which must not be called on an empty list. Only the first and last
  // steps are labelled, and a single step gets its label once.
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
  // Infinite and NaN intensities are passed over here, as either would spoil the division by the
  // largest in py. It stays 0 when no usable intensity is found, which is tested further down.
  long double largest = 0.0L;
  long double minStep = 0.0L, maxStep = 0.0L;
  for (const SampleFigure::Step& step : figure.steps) {
    if (std::isfinite(step.intensity) && step.intensity > largest) {
      largest = step.intensity;
    }
    // Starting from 0 keeps 0 on the axis: steps from 20 to 580 give an axis from 0 to 580.
    // Negative step values extend it to the left.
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
    // y1 is the upper end and so the smaller number; the difference is negative and the marks
    // climb the page from 0.0 at the foot to 1.0 at the top.
    double y = y0 + (y1 - y0) * k / 5.0;
    canvas.line(x0 - 3.0, y, x0, y, 0.7);
    canvas.text(x0 - 5.0, y + 3.0, fixed(k / 5.0L, 1), Align::RIGHT);
  }
  // With no steps, or all of them at 0, the range would be empty and px would divide by 0; a width
  // of 1 is used instead.
  if (maxStep <= minStep) maxStep = minStep + 1.0L;
  double span = dbl(maxStep - minStep);
  double tick = niceStep(span);
  auto px = [&](long double v) {
    return x0 + dbl(v - minStep) / span * (x1 - x0);
  };
  // The first multiple of the tick at or above the minimum: -30 with a tick of 20 gives -20. The
  // small allowance in the loop's end test keeps the last tick when repeated adding has rounded
  // slightly upwards.
  double firstTick = std::ceil(dbl(minStep) / tick) * tick;
  for (double t = firstTick; t <= dbl(maxStep) + tick * 1e-9; t += tick) {
    double x = px(t);
    canvas.line(x, y0, x, y0 + 3.0, 0.7);
    canvas.text(x, y0 + 13.0, compact(t), Align::CENTRE);
  }
  canvas.font(TEXT_SIZE);
  canvas.text((x0 + x1) / 2.0, y0 + 30.0, figure.stepAxis, Align::CENTRE);
  cairo_t* cr = canvas.cr();
  // The axis title is turned a quarter anticlockwise about its own place. Without the restore, all
  // later drawing would be shifted and turned as well.
  cairo_save(cr);
  cairo_translate(cr, box.left + 10.0, (y0 + y1) / 2.0);
  cairo_rotate(cr, -PI_D / 2.0);
  canvas.text(0.0, 0.0, "J / Jmax", Align::CENTRE);
  cairo_restore(cr);
  // The axes are already drawn, so the panel keeps its frame. Leaving here comes before py, which
  // divides by the largest intensity.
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
  // The remark on too few steps and the count of steps left out can both apply, as when every step
  // was dropped; they are then joined by a semicolon.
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

}  // namespace

std::string renderSampleFigure(const SampleFigure& figure, ImageFormat format,
                               std::vector<DrawnText>* texts) {
  return render(format, SAMPLE_SIZE,
                [&](cairo_t* cr) { drawSample(cr, figure, texts); });
}

NetLayout sampleNetLayout() { return SAMPLE_NET; }
FigureSize sampleFigureSize() { return SAMPLE_SIZE; }

}  // namespace tervix
