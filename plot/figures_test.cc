// The figures as data: their SVG parsed, the symbols counted and placed
// against the projections within a tenth of a point, filled or open by
// hemisphere, and their labels and notes where the figure put them.
#include "plot/figures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "plot/collection.h"
#include "plot/plot_run.h"

namespace tervix {
namespace {

// Draws figures from small hand-made sites, samples and pole lists and checks the bytes that come
// back. The data goes through siteFigure, sampleFigure or poleFigure and then through the render
// call; symbolsOf and glyphsOf pick marks and letters out of the SVG by searching for the exact
// wording cairo writes. Marks are told apart by width and by curved or straight outline, narrowed
// down to a net or panel, and compared with the place the projection gives. Texts are checked
// through the list that the render call fills, since the SVG places glyphs and not strings.
constexpr double TENTH = 0.1;

// What cairo and the font library keep for the process is given back at the
// end of the tests, as the program gives it back, so that the leak checker
// of the sanitizer build sees nothing held.
class DrawingCaches : public ::testing::Environment {
 public:
  // Runs once, after the last test of the process. A release inside a single test would come too
  // early, since no figure may be drawn after it.
  void TearDown() override { releaseDrawingCaches(); }
};
::testing::Environment* const DRAWING_CACHES =
    ::testing::AddGlobalTestEnvironment(new DrawingCaches);

// A path of the SVG that is filled and stroked: a symbol.
struct SvgSymbol {
  bool filled;  // black inside; else white inside
  bool curved;  // made of curves (a circle)
  double x, y;  // the centre of its outline's box
  double width;
};

// Picks the numbers out of path data and steps over command letters and blanks: "M 10.5 20 L 30
// -4" gives 10.5, 20, 30, -4. The view must lie inside a longer text, as strtod reads on until a
// character that cannot belong to a number, here the closing quote.
std::vector<double> numbersOf(std::string_view d) {
  std::vector<double> numbers;
  const char* at = d.data();
  const char* end = d.data() + d.size();
  while (at < end) {
    if ((*at >= '0' && *at <= '9') || *at == '-' || *at == '.') {
      char* next = nullptr;
      numbers.push_back(std::strtod(at, &next));
      at = next;
    } else {
      ++at;
    }
  }
  return numbers;
}

// Depends on the attribute order and spelling of cairo's SVG surface: the style comes first in a
// path and the outline follows as d. If that wording changed, the list would come back empty and
// the counts in the tests would fail.
std::vector<SvgSymbol> symbolsOf(std::string_view svg) {
  std::vector<SvgSymbol> symbols;
  std::size_t at = 0;
  while ((at = svg.find("<path style=\"", at)) != std::string_view::npos) {
    // 13 is the length of the searched text up to and including the quote, so the style begins
    // right behind it.
    std::size_t styleEnd = svg.find('"', at + 13);
    std::string_view style = svg.substr(at + 13, styleEnd - at - 13);
    // The blank in front of d keeps the search from matching the end of a longer attribute name,
    // such as id.
    std::size_t dStart = svg.find(" d=\"", styleEnd) + 4;
    std::size_t dEnd = svg.find('"', dStart);
    std::string_view d = svg.substr(dStart, dEnd - dStart);
    // Moved on before the style is tested, so that a path passed over below is not found again.
    at = dEnd;
    // A path that is only stroked, such as a line of the net, has no solid fill at the front of
    // its style and is no symbol.
    if (!style.starts_with("fill-rule:nonzero;fill:rgb(")) continue;
    std::vector<double> n = numbersOf(d);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // The numbers are taken as x and y in turn, which holds for absolute moves, lines and curves.
    // Control points count too; for a circle of four quarter arcs they lie on the sides of its box
    // and do not widen it. An outline from x 10 to 16.5 has its centre at 13.25 and a width of
    // 6.5.
    for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
      minX = std::min(minX, n[i]);
      maxX = std::max(maxX, n[i]);
      minY = std::min(minY, n[i + 1]);
      maxY = std::max(maxY, n[i + 1]);
    }
    // Only pure black counts as filled; any other solid colour is taken as open.
    symbols.push_back(
        {style.find("fill:rgb(0%,0%,0%)") != std::string_view::npos,
         d.find('C') != std::string_view::npos, (minX + maxX) / 2,
         (minY + maxY) / 2, maxX - minX});
  }
  return symbols;
}

// The glyphs placed by the SVG: the origin of each.
struct Glyph {
  double x, y;
};

// Each letter is a use element that refers to a glyph shape, so the text itself cannot be read
// here, only where its letters stand.
std::vector<Glyph> glyphsOf(std::string_view svg) {
  std::vector<Glyph> glyphs;
  std::size_t at = 0;
  while ((at = svg.find("<use xlink:href=\"#glyph", at)) !=
         std::string_view::npos) {
    std::size_t x = svg.find(" x=\"", at) + 4;
    std::size_t y = svg.find(" y=\"", at) + 4;
    glyphs.push_back({std::strtod(svg.data() + x, nullptr),
                      std::strtod(svg.data() + y, nullptr)});
    // Goes on from this element's y, which lies behind the reference just matched, so the same
    // glyph is not counted twice.
    at = y;
  }
  return glyphs;
}

// The text was drawn, and the SVG has a glyph at its origin.
void expectText(const std::vector<DrawnText>& texts, std::string_view svg,
                std::string_view text) {
  SCOPED_TRACE(std::string(text));
  auto drawn = std::find_if(texts.begin(), texts.end(),
                            [&](const DrawnText& t) { return t.text == text; });
  // Ends this helper before the missing entry is dereferenced; the calling test goes on with its
  // next check.
  ASSERT_NE(drawn, texts.end());
  std::vector<Glyph> glyphs = glyphsOf(svg);
  EXPECT_TRUE(std::any_of(glyphs.begin(), glyphs.end(),
                          [&](const Glyph& g) {
                            // The noted origin is that of the text's first glyph, so this shows
                            // that some letter stands there, not which one.
                            return std::fabs(g.x - drawn->x) < 1.0 &&
                                   std::fabs(g.y - drawn->y) < TENTH;
                          }))
      << "no glyph at " << drawn->x << "," << drawn->y;
}

// For texts that end in computed values: the fixed beginning is compared and the rest left open.
bool hasTextStarting(const std::vector<DrawnText>& texts,
                     std::string_view start) {
  return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) {
    return t.text.starts_with(start);
  });
}

// The page position of a net point.
SvgSymbol expectedAt(const NetLayout& net, PlotPoint p) {
  // The projection counts y upwards and the page downwards, hence the minus. With the centre at
  // 200, 200 and a radius of 150, the point 0.5, 0.2 lands at 275, 170. The other members are not
  // compared by expectSymbolAt, which takes the fill on its own.
  return {false, false, net.centreX + net.radius * static_cast<double>(p.x),
          net.centreY - net.radius * static_cast<double>(p.y), 0.0};
}

// The symbols of a kind whose centres lie inside the net.
std::vector<SvgSymbol> onNet(const std::vector<SvgSymbol>& symbols,
                             const NetLayout& net, bool curved, double width) {
  std::vector<SvgSymbol> found;
  for (const SvgSymbol& s : symbols) {
    // The extra point of distance keeps symbols on the rim, where a direction of inclination 0
    // lies, from being lost to rounding in the SVG's numbers.
    if (s.curved == curved && std::fabs(s.width - width) < TENTH &&
        std::hypot(s.x - net.centreX, s.y - net.centreY) <= net.radius + 1.0) {
      found.push_back(s);
    }
  }
  return found;
}

// Takes the first symbol within a tenth of a point in x and y, so the test data must keep its
// symbols further apart than that.
void expectSymbolAt(const std::vector<SvgSymbol>& symbols, SvgSymbol expected,
                    bool filled) {
  auto match =
      std::find_if(symbols.begin(), symbols.end(), [&](const SvgSymbol& s) {
        return std::fabs(s.x - expected.x) < TENTH &&
               std::fabs(s.y - expected.y) < TENTH;
      });
  ASSERT_NE(match, symbols.end()) << expected.x << "," << expected.y;
  EXPECT_EQ(match->filled, filled);
}

TEST(SiteFigureSvg, DirectionsWhereTheNetPutsThemFilledBelowOpenAbove) {
  SiteData site;
  site.ordinal = 1;
  site.number = 7.0f;
  site.dipoleInclination = 45.0f;
  // Two inclinations are positive, two negative and one is 0, so both fills and the rim are
  // covered.
  const std::vector<Direction> directions = {{30.0L, 45.0L},
                                             {200.0L, 10.0L},
                                             {100.0L, -60.0L},
                                             {300.0L, -5.0L},
                                             {5.0L, 0.0L}};
  for (const Direction& d : directions)
    site.directions.push_back({d, 2.0f, "X1-1"});
  site.directions.push_back(
      {{10.0L, 120.0L}, 2.0f, "X1-2"});  // cannot be drawn
  site.means.push_back({{35.0L, 40.0L}, 5.0f, {80.0L, 10.0L}, "T"});
  // An inclination beyond -90 has no place on the net. The mean is dropped and mentioned in a note
  // of its own.
  site.means.push_back({{35.0L, -91.0L}, 5.0f, {80.0L, 10.0L}, "U"});
  SiteFigure figure = siteFigure(site);
  // Counts the DIR direction of inclination 120 alone; the dropped mean does not enter it.
  ASSERT_EQ(figure.leftOut, 1u);
  std::vector<DrawnText> texts;
  std::string svg = renderSiteFigure(figure, ImageFormat::SVG, &texts);
  // An empty result, which is what a failure in cairo gives, or a document cut short does not end
  // this way.
  ASSERT_TRUE(svg.ends_with("</svg>\n"));

  const NetLayout net = siteNetLayout();
  std::vector<SvgSymbol> symbols = symbolsOf(svg);
  // The widths in these calls are those the figure draws with: 6.5 for a direction, 17 for the
  // Fisher mean's diamond, 6 for a stored mean's square. A changed symbol size has to be changed
  // here too.
  std::vector<SvgSymbol> circles = onNet(symbols, net, true, 6.5);
  ASSERT_EQ(circles.size(), directions.size());
  for (const Direction& d : directions) {
    SCOPED_TRACE(static_cast<double>(d.declination));
    expectSymbolAt(circles, expectedAt(net, equalAreaPoint(d)),
                   isLowerHemisphere(d));
  }
  // The Fisher mean, the stored mean and the dipole with its antipode.
  ASSERT_TRUE(figure.fisher.has_value());
  // The single diamond must lie at the mean the figure itself worked out, so this checks the
  // drawing and not the statistics.
  std::vector<SvgSymbol> diamonds = onNet(symbols, net, false, 17.0);
  ASSERT_EQ(diamonds.size(), 1u);
  expectSymbolAt(diamonds, expectedAt(net, equalAreaPoint(figure.fisher->mean)),
                 isLowerHemisphere(figure.fisher->mean));
  std::vector<SvgSymbol> squares = onNet(symbols, net, false, 6.0);
  ASSERT_EQ(squares.size(), 1u);
  expectSymbolAt(squares, expectedAt(net, equalAreaPoint({35.0L, 40.0L})),
                 true);
  // The dipole and its antipode: two stars, filled below, open above.
  std::vector<SvgSymbol> stars;
  // The stars are found by a range of widths and have to lie inside the rim. An inclination of 45
  // puts both the dipole and its antipode well within it.
  for (const SvgSymbol& s : symbols) {
    if (!s.curved && s.width > 11.0 && s.width < 13.0 &&
        std::hypot(s.x - net.centreX, s.y - net.centreY) <= net.radius) {
      stars.push_back(s);
    }
  }
  ASSERT_EQ(stars.size(), 2u);

  expectText(texts, svg, "N");
  expectText(texts, svg, "E");
  expectText(texts, svg, "Site 7");
  // N is 5 and not 6, because the direction that cannot be drawn is left out of the count.
  EXPECT_TRUE(hasTextStarting(texts, "DIR directions, N 5 "));
  EXPECT_TRUE(hasTextStarting(texts, "1 DIR direction(s) left out"));
  EXPECT_TRUE(hasTextStarting(texts, "1 MED mean(s) left out"));
  EXPECT_TRUE(hasTextStarting(
      texts, "stored mean (MED) D 35.0\u00B0 I 40.0\u00B0, MAD 5.0\u00B0"));
  EXPECT_TRUE(hasTextStarting(texts, "angle between stored and Fisher mean "));
}

TEST(SiteFigureSvg, ATightClusterGetsAnEnlargedViewOfTheSameProjection) {
  SiteData site;
  site.number = 5.0f;
  const std::vector<Direction> directions = {{10.0L, 50.0L},
                                             {12.0L, 51.0L},
                                             {8.5L, 49.0L},
                                             {11.0L, 48.5L},
                                             {9.0L, 51.5L}};
  for (const Direction& d : directions)
    site.directions.push_back({d, 1.0f, "A"});
  site.means.push_back({{10.5L, 50.5L}, 2.0f, {80.0L, 10.0L}, "T"});
  SiteFigure figure = siteFigure(site);
  // An empty SiteFigure has no cluster and so gives the plain width to compare with.
  EXPECT_GT(siteFigureSize(figure).width, siteFigureSize(SiteFigure{}).width);
  std::vector<DrawnText> texts;
  std::string svg = renderSiteFigure(figure, ImageFormat::SVG, &texts);
  EXPECT_TRUE(hasTextStarting(texts, "enlarged \u00D7"));

  const NetLayout box = siteInsetLayout();
  std::vector<SvgSymbol> inset;
  for (const SvgSymbol& s : symbolsOf(svg)) {
    // The box is a square and its radius half a side, so x and y are tested apart and not by
    // distance. The stored mean is no curved symbol and stays out.
    if (s.curved && std::fabs(s.width - 6.5) < TENTH &&
        std::fabs(s.x - box.centreX) < box.radius &&
        std::fabs(s.y - box.centreY) < box.radius) {
      inset.push_back(s);
    }
  }
  ASSERT_EQ(inset.size(), directions.size());
  // The Fisher mean at the centre of the box, and every direction where the
  // net puts it, magnified by one factor about that centre.
  PlotPoint centre = equalAreaPoint(figure.fisher->mean);
  PlotPoint first = equalAreaPoint(directions[0]);
  // Points on the page for one unit of the projection, worked out from the first direction's x
  // alone. The loop below then holds the x and y of each direction to that same factor, which a
  // stretched or shifted view would fail.
  double zoom =
      (inset[0].x - box.centreX) / static_cast<double>(first.x - centre.x);
  // The net itself draws one unit as its radius, so the view has to enlarge more than twice.
  EXPECT_GT(zoom, 2.0 * siteNetLayout().radius);
  // Pairs symbol i with direction i, which needs the figure to draw them in the order of the
  // site's list.
  for (std::size_t i = 0; i < directions.size(); ++i) {
    SCOPED_TRACE(i);
    PlotPoint p = equalAreaPoint(directions[i]);
    EXPECT_NEAR(inset[i].x,
                box.centreX + zoom * static_cast<double>(p.x - centre.x),
                TENTH);
    EXPECT_NEAR(inset[i].y,
                box.centreY - zoom * static_cast<double>(p.y - centre.y),
                TENTH);
    EXPECT_TRUE(inset[i].filled);
  }
  // A scattered site has none.
  SiteData scattered;
  // Two directions 90 degrees apart in declination are too far spread for the enlarged view.
  scattered.directions.push_back({{0.0L, 40.0L}, 1.0f, "A"});
  scattered.directions.push_back({{90.0L, 10.0L}, 1.0f, "B"});
  EXPECT_EQ(siteFigureSize(siteFigure(scattered)).width,
            siteFigureSize(SiteFigure{}).width);
}

TEST(SiteFigureSvg,
     FewerThanTwoDirectionsGivePointsAndANoteInsteadOfStatistics) {
  SiteData site;
  site.number = 3.0f;
  // A latitude no place on Earth has; the figure is still drawn, with a note about the value.
  site.latitude = 95.0f;
  site.directions.push_back({{10.0L, 20.0L}, 1.0f, "A"});
  SiteFigure figure = siteFigure(site);
  EXPECT_FALSE(figure.fisher.has_value());
  std::vector<DrawnText> texts;
  std::string svg = renderSiteFigure(figure, ImageFormat::SVG, &texts);
  EXPECT_EQ(onNet(symbolsOf(svg), siteNetLayout(), true, 6.5).size(), 1u);
  EXPECT_TRUE(
      hasTextStarting(texts, "fewer than two DIR directions: no statistics"));
  EXPECT_TRUE(hasTextStarting(texts, "no MED record"));
  EXPECT_TRUE(hasTextStarting(texts, "latitude beyond \u00B190 as read"));

  SiteData empty;
  // Emptied so that a text of the first figure cannot satisfy a check on the second.
  texts.clear();
  svg = renderSiteFigure(siteFigure(empty), ImageFormat::SVG, &texts);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_TRUE(onNet(symbolsOf(svg), siteNetLayout(), true, 6.5).empty());
  EXPECT_TRUE(hasTextStarting(texts, "no DIR record: no statistics"));
}

// The names are fixed and the steps vary. Block id and label differ on purpose, 12A against 12, as
// they do for a cylinder.
SampleData sampleOf(const std::vector<DemagnetisationStep>& steps) {
  SampleData sample;
  sample.ordinal = 4;
  sample.label = "SG12-1";
  sample.blockId = "12A";
  sample.sampleId = "1";
  sample.steps = steps;
  return sample;
}

// The first two steps point up and the last two down, so the vertical points fall on both sides of
// the horizontal axis and the net shows open and filled circles.
TEST(SampleFigureSvg, VectorDiagramOnOneScaleAndStepsOnTheNet) {
  const std::vector<DemagnetisationStep> steps = {
      {"NRM", 0.0L, {350.0L, -40.0L}, 2.0L},
      {"10", 10.0L, {10.0L, -45.0L}, 1.5L},
      {"20", 20.0L, {20.0L, 30.0L}, 0.8L},
      {"40", 40.0L, {25.0L, 35.0L}, 0.2L}};
  SampleFigure figure = sampleFigure(sampleOf(steps), "mT");
  std::vector<DrawnText> texts;
  std::string svg = renderSampleFigure(figure, ImageFormat::SVG, &texts);
  std::vector<SvgSymbol> symbols = symbolsOf(svg);

  // The vector diagram: the filled points (north, east) and the open ones
  // (north, down) of a step share their x; one scale on both axes.
  std::vector<SvgSymbol> horizontal, vertical;
  // The circles on the middle net have the same width of 6, so the page area is what limits this
  // to the vector diagram. Here the fill tells the horizontal from the vertical projection, not
  // the hemisphere.
  for (const SvgSymbol& s : symbols) {
    if (s.curved && std::fabs(s.width - 6.0) < TENTH && s.x < 360.0 &&
        s.y < 420.0) {
      (s.filled ? horizontal : vertical).push_back(s);
    }
  }
  ASSERT_EQ(horizontal.size(), steps.size());
  ASSERT_EQ(vertical.size(), steps.size());
  std::vector<Vector3> v;
  for (const DemagnetisationStep& step : steps) {
    v.push_back(components(step.direction, step.intensity));
  }
  // Points on the page for one unit of intensity, from the north components of the first two
  // steps, about 1.51 and 1.04. These must differ for the division to work.
  double scale = (horizontal[0].x - horizontal[1].x) /
                 static_cast<double>(v[0].north - v[1].north);
  // A positive scale means that north points to the right.
  EXPECT_GT(scale, 0.0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    // Both points of a step are plotted over the same north component, so one lies straight above
    // the other.
    EXPECT_NEAR(horizontal[i].x, vertical[i].x, TENTH);
    EXPECT_NEAR(horizontal[i].x - horizontal[0].x,
                static_cast<double>(v[i].north - v[0].north) * scale, TENTH);
    // East and down both point down the page, on the same scale.
    EXPECT_NEAR(horizontal[i].y - horizontal[0].y,
                static_cast<double>(v[i].east - v[0].east) * scale, TENTH);
    EXPECT_NEAR(vertical[i].y - vertical[0].y,
                static_cast<double>(v[i].down - v[0].down) * scale, TENTH);
  }
  // The origin, where the axes cross, is where the components vanish.
  double originX = horizontal[0].x - static_cast<double>(v[0].north) * scale;
  double originY = horizontal[0].y - static_cast<double>(v[0].east) * scale;
  // Worked back from the down component and from the east component, the zero line has to come out
  // at one height, or the two projections would not share their axis.
  EXPECT_NEAR(vertical[0].y - static_cast<double>(v[0].down) * scale, originY,
              TENTH);
  expectText(texts, svg, "N");
  expectText(texts, svg, "S");
  expectText(texts, svg, "W, Up");
  expectText(texts, svg, "E, Down");
  auto axisLabel =
      std::find_if(texts.begin(), texts.end(),
                   [](const DrawnText& t) { return t.text == "N"; });
  // The baseline lies 3.5 points below the axis, which sets the letter at the height of the line.
  // The search takes the first text "N", so that one has to be the axis's own.
  EXPECT_NEAR(axisLabel->y, originY + 3.5, TENTH);
  EXPECT_GT(axisLabel->x, originX);
  for (const char* label : {"NRM", "10", "20", "40"}) {
    EXPECT_TRUE(hasTextStarting(texts, label)) << label;
  }

  // The steps on the middle net.
  const NetLayout net = sampleNetLayout();
  std::vector<SvgSymbol> points = onNet(symbols, net, true, 6.0);
  ASSERT_EQ(points.size(), steps.size());
  for (const DemagnetisationStep& step : steps) {
    expectSymbolAt(points, expectedAt(net, equalAreaPoint(step.direction)),
                   isLowerHemisphere(step.direction));
  }
  // The decay: one square a step, the largest at J / Jmax = 1.
  std::size_t squares = 0;
  // Searches the whole page, as no other straight-edged symbol here may have a width of 5.
  for (const SvgSymbol& s : symbols) {
    if (!s.curved && std::fabs(s.width - 5.0) < TENTH) ++squares;
  }
  EXPECT_EQ(squares, steps.size());
  EXPECT_TRUE(hasTextStarting(texts, "step (mT)"));
  EXPECT_TRUE(hasTextStarting(texts, "J / Jmax"));
}

// Each case takes away something a panel needs, and the figure must still come out whole in all
// three formats, with a text that says what is missing.
TEST(SampleFigureSvg, WhatCannotBeDrawnGivesANoteNeverAnEmptyFile) {
  struct Case {
    const char* name;
    std::vector<DemagnetisationStep> steps;
    const char* note;
  };
  // One step makes no series, and with a largest intensity of 0 the ratio J / Jmax has no value.
  // In SteepInclination one step of three is dropped for its inclination of 95 and the other two
  // stay.
  const Case CASES[] = {
      {"OneStep", {{"0", 0.0L, {10.0L, 20.0L}, 1.0L}}, "one step only"},
      {"NoStep", {}, "no demagnetisation step"},
      {"ZeroIntensities",
       {{"0", 0.0L, {10.0L, 20.0L}, 0.0L}, {"5", 5.0L, {12.0L, 22.0L}, 0.0L}},
       "no intensity above 0"},
      {"SteepInclination",
       {{"0", 0.0L, {10.0L, 95.0L}, 1.0L},
        {"5", 5.0L, {12.0L, 22.0L}, 0.5L},
        {"9", 9.0L, {12.0L, 22.0L}, 0.2L}},
       "1 step(s) left out"},
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    SampleFigure figure = sampleFigure(sampleOf(c.steps), "");
    std::vector<DrawnText> texts;
    std::string svg = renderSampleFigure(figure, ImageFormat::SVG, &texts);
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
    // The note may also stand inside a longer text, so it is looked for at any place.
    EXPECT_TRUE(
        hasTextStarting(texts, c.note) ||
        std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) {
          return t.text.find(c.note) != std::string::npos;
        }));
    // The first bytes that mark a PNG and a PDF file; the empty string of a failed drawing has
    // neither.
    EXPECT_TRUE(
        renderSampleFigure(figure, ImageFormat::PNG).starts_with("\x89PNG"));
    EXPECT_TRUE(
        renderSampleFigure(figure, ImageFormat::PDF).starts_with("%PDF"));
  }
}

TEST(DisplayText, DataBytesBecomeTextCairoAndThePageTake) {
  struct Case {
    std::string_view bytes;
    std::string_view shown;
  };
  // A Latin-1 byte from 128 up becomes two bytes: E7 is 11100111, its top two bits go into C3 and
  // its low six into A7. The bytes ED A0 80 follow the UTF-8 pattern but stand for a surrogate,
  // which UTF-8 forbids, so each is converted on its own. Tab, CR and LF become one "?" each.
  const Case CASES[] = {
      {"SG12-1", "SG12-1"},
      {"S\xC3\xA3o", "S\xC3\xA3o"},                  // UTF-8 stays
      {"Cole\xE7\xE3o", "Cole\xC3\xA7\xC3\xA3o"},    // Latin-1
      {"\xC3", "\xC3\x83"},                          // cut short: Latin-1
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},  // surrogate
      {"a\tb\r\n", "a?b??"}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.shown));
    EXPECT_EQ(displayText(c.bytes), c.shown);
  }
  // A label of such bytes is drawn, not lost with the whole figure.
  SampleData sample = sampleOf({{"0", 0.0L, {10.0L, 20.0L}, 1.0L}});
  // FF cannot occur in UTF-8, so the whole label is read as Latin-1 and FF becomes C3 BF. Handed
  // to cairo as it is, such a text would put the drawing into an error state.
  sample.label = "Cole\xE7\xE3o\xFF";
  std::vector<DrawnText> texts;
  std::string svg =
      renderSampleFigure(sampleFigure(sample, ""), ImageFormat::SVG, &texts);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_TRUE(hasTextStarting(texts, "Sample Cole\xC3\xA7\xC3\xA3o\xC3\xBF"));
}

TEST(PoleFigureSvg, PolesOnTheHemisphereOfMostWithTheOthersByTheirAntipodes) {
  // Two poles lie in the north and one in the south, so the north map is chosen.
  const std::vector<SitePole> poles = {
      {{80.0L, 30.0L}, "1"}, {{70.0L, 200.0L}, "2"}, {{-75.0L, 100.0L}, "3"}};
  PoleFigure figure = poleFigure(poles);
  EXPECT_TRUE(figure.north);
  ASSERT_TRUE(figure.mean.has_value());
  // The southern pole counts in the mean too, folded to its antipode first.
  EXPECT_EQ(figure.mean->n, 3u);
  std::vector<DrawnText> texts;
  std::string svg = renderPoleFigure(figure, ImageFormat::SVG, &texts);
  const NetLayout net = poleNetLayout();
  // Pole circles are 7 wide, the width that sets them apart from other marks on the map.
  std::vector<SvgSymbol> circles = onNet(symbolsOf(svg), net, true, 7.0);
  ASSERT_EQ(circles.size(), 3u);
  expectSymbolAt(circles, expectedAt(net, polarPoint({80.0L, 30.0L}, true)),
                 true);
  expectSymbolAt(circles, expectedAt(net, polarPoint({70.0L, 200.0L}, true)),
                 true);
  // The antipode of latitude -75, longitude 100 is latitude 75, longitude 100 + 180 = 280. The
  // open circle shows that the pole was folded over.
  expectSymbolAt(circles, expectedAt(net, polarPoint({75.0L, 280.0L}, true)),
                 false);
  // Site labels at the poles and longitude labels at the rim go through the same check, each with
  // a glyph at its noted origin.
  for (const char* label :
       {"1", "2", "3", "0\u00B0", "90\u00B0E", "180\u00B0"}) {
    expectText(texts, svg, label);
  }
  EXPECT_TRUE(hasTextStarting(texts, "mean pole lat "));

  // Most poles in the south: the south map.
  EXPECT_FALSE(
      poleFigure({{{-80.0L, 0.0L}, "1"}, {{-60.0L, 0.0L}, "2"}}).north);
}

}  // namespace
}  // namespace tervix
