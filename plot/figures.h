// The figures of tervix-plot, each drawn once through cairo and rendered as
// SVG, PDF or PNG by the choice of surface. A figure takes the values it
// draws, never the data file.
#ifndef TERVIX_PLOT_FIGURES_H_
#define TERVIX_PLOT_FIGURES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/geometry.h"

namespace tervix {

enum class ImageFormat { SVG, PDF, PNG };

// "svg", "pdf" or "png".
std::string_view formatExtension(ImageFormat format);

// Where an equal-area net or a polar map sits in its figure, in points (the
// user units of the SVG), y downwards as cairo and SVG count it.
struct NetLayout {
  double centreX;
  double centreY;
  double radius;
};

// A site's DIR directions, its stored means and their statistics.
struct SiteFigure {
  std::string title;                  // "Site 2"
  std::string subtitle;               // record, position, tervix's values
  std::vector<Direction> directions;  // those that can be drawn
  std::size_t leftOut = 0;            // DIR directions that cannot be drawn
  struct Mean {
    Direction direction;
    long double mad = 0.0L;
    // The angle to the Fisher mean, when there is one.
    std::optional<long double> angleToFisher;
  };
  std::vector<Mean> storedMeans;
  std::optional<FisherStatistics> fisher;
  // The axial dipole direction at the site (declination 0).
  std::optional<Direction> dipole;
  // What else could not be drawn, said in the legend.
  std::vector<std::string> notes;
};

// A sample's demagnetisation series.
struct SampleFigure {
  std::string title;
  std::string subtitle;
  std::string stepAxis;  // "step", "step (mT)", "step (°C)"
  struct Step {
    std::string text;  // as in the data file, shown beside its point
    long double value = 0.0L;
    Direction direction;
    long double intensity = 0.0L;
  };
  std::vector<Step> steps;            // those that can be drawn, in file order
  std::size_t leftOut = 0;            // steps that cannot be drawn
  std::vector<Direction> directions;  // the sample's DIR records
};

// The sites' virtual geomagnetic poles on one polar map.
struct PoleFigure {
  std::string title;
  bool north = true;  // the hemisphere shown
  struct Entry {
    PolePosition pole;
    std::string label;  // the site number
  };
  std::vector<Entry> poles;
  std::size_t leftOut = 0;
  // Of the poles folded into the hemisphere shown, each taken as the
  // direction of declination = longitude, inclination = latitude.
  std::optional<FisherStatistics> mean;
};

// Bytes of the data file as text to show: valid UTF-8 as it is, otherwise
// each byte from 128 up read as Latin-1; control bytes become "?". The data
// file has no encoding, and cairo and the page take UTF-8 only.
std::string displayText(std::string_view bytes);

// A text as a figure drew it: the origin of its first glyph on the page, in
// points, y downwards.
struct DrawnText {
  std::string text;
  double x;
  double y;
};

// The rendered bytes of each figure; empty when cairo fails. With `texts`,
// every text drawn is noted there in the order drawn.
std::string renderSiteFigure(const SiteFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts = nullptr);
std::string renderSampleFigure(const SampleFigure& figure, ImageFormat format,
                               std::vector<DrawnText>* texts = nullptr);
std::string renderPoleFigure(const PoleFigure& figure, ImageFormat format,
                             std::vector<DrawnText>* texts = nullptr);

// Releases what cairo and the font library keep for the whole process, for
// the end of the program, so that a leak checker sees nothing held; no
// figure may be drawn after it.
void releaseDrawingCaches();

// Where the nets lie: the site figure's, the sample figure's middle panel,
// the pole map.
NetLayout siteNetLayout();
// The box of the site figure's enlarged view (centre and half its side).
NetLayout siteInsetLayout();
NetLayout sampleNetLayout();
NetLayout poleNetLayout();

// The figures' sizes in points.
struct FigureSize {
  double width;
  double height;
};
// A site figure is wider when it has the enlarged view of a tight cluster.
FigureSize siteFigureSize(const SiteFigure& figure);
FigureSize sampleFigureSize();
FigureSize poleFigureSize();

}  // namespace tervix

#endif  // TERVIX_PLOT_FIGURES_H_
