// A run of tervix-plot: the command line's choices, the figures made from
// the sites and samples of the collection, and the folder they go into.
#ifndef TERVIX_PLOT_PLOT_RUN_H_
#define TERVIX_PLOT_PLOT_RUN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plot/collection.h"
#include "plot/figures.h"

namespace tervix {

class Platform;

struct PlotOptions {
  ImageFormat format = ImageFormat::SVG;
  std::vector<float> sites;          // --site: site numbers; empty: all
  std::vector<std::string> samples;  // --sample: labels; empty: all
  std::string stepUnit;              // "", "mT" or "C"
};

// The figure values of a site, a sample and the collection's poles.
SiteFigure siteFigure(const SiteData& site);
SampleFigure sampleFigure(const SampleData& sample, std::string_view stepUnit);
struct SitePole {
  PolePosition pole;
  std::string label;
};
PoleFigure poleFigure(const std::vector<SitePole>& poles);

// The plot files' names without extension: from the full identifiers and
// the record's order, so no two plots of a run share a name, e.g.
// "site-02-n1" (the first SIT record, site 2) and "sample-12A-1-n3".
std::string siteFileStem(const SiteData& site);
std::string sampleFileStem(const SampleData& sample);

// sites.csv: its header, and the row of one site.
std::string sitesCsvHeader();
std::string sitesCsvRow(const SiteData& site, const SiteFigure& figure);

// What a run did: 0 when every plot was written, 2 when the folder or a
// file could not be written (the message says which); 1 when tervix stops
// on the data file (`report` is then the error line and nothing is written).
struct PlotOutcome {
  int status = 0;
  std::string report;  // for standard error
  std::size_t plots = 0;
};

// Reads the data file `dataName` through `platform` once to the end, to see
// that tervix reads it without stopping, then again to draw, and writes the
// plots, index.html and sites.csv into `folder`. `shownName` names the file
// in a report.
PlotOutcome runPlot(Platform& platform, std::string_view dataName,
                    std::string_view shownName, const std::string& folder,
                    const PlotOptions& options);

}  // namespace tervix

#endif  // TERVIX_PLOT_PLOT_RUN_H_
