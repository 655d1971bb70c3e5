// A run of tervix-plot: a first reading that only tells whether tervix
// stops, then the drawing reading, which writes each plot as soon as its
// site or sample is complete and keeps no more than one site in memory.
#include "plot/plot_run.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "listing/number_text.h"
#include "platform/platform.h"
#include "plot/output_folder.h"
#include "plot/stop_report.h"

namespace tervix {
namespace {

// Tells whether a direction can go into a figure: both angles finite and the inclination within 90
// either way, the ends included. Declination has no range check, so 370 passes. siteFigure,
// sampleFigure and sitesCsvRow share this test, so a stored mean left out of the figure gets no
// angle in the table either.
bool drawable(Direction d) {
  return std::isfinite(d.declination) && std::isfinite(d.inclination) &&
         std::fabs(d.inclination) <= 90.0L;
}

std::string tervixNumber(float value) {
  return std::string(compactNumber(value).view());
}

// to_chars ignores the locale, so the decimal mark is a point everywhere and never a comma that
// would split a csv field. A number too long for the buffer gives an empty text, not a cut one.
// 82.74 with one digit gives 82.7.
std::string fixedText(long double value, int digits) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                    std::chars_format::fixed, digits);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Keeps six significant digits, for a value such as k that can be small or huge: 1234567 gives
// 1.23457e+06.
std::string generalText(long double value) {
  if (std::isinf(value)) return "inf";
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                    std::chars_format::general, 6);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// Bytes a file name may hold as they are; the rest become "_", and the
// record's order keeps the names apart.
std::string safeName(std::string_view text) {
  constexpr std::size_t LONGEST = 40;
  std::string name;
  for (char c : text.substr(0, LONGEST)) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                 (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
    name += plain ? c : '_';
  }
  // The result is never empty and never begins with a dot: "../x" becomes "_.._x", and an empty
  // text becomes "_".
  if (name.empty() || name.front() == '.') name.insert(0, "_");
  return name;
}

// displayText runs first and its result is escaped, so nothing it returns can pass as markup. The
// double quote is replaced too because captions also stand inside a quoted alt attribute.
std::string htmlEscaped(std::string_view bytes) {
  std::string escaped;
  for (char c : displayText(bytes)) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Quotes a field only when it holds a comma, a quote or a line end, and doubles the quotes inside:
// a"b becomes "a""b", while 12.5 stays as it is.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

constexpr std::string_view INDEX_HEAD =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<title>tervix-plot: DATAFILE</title>\n<style>\n"
    "body { font-family: \"DejaVu Sans\", sans-serif; margin: 1.5em; "
    "color: #000; background: #fff; }\n"
    "h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; "
    "border-bottom: 1px solid #888; }\n"
    "figure { display: inline-block; margin: 0.5em; vertical-align: top; }\n"
    "figure img, figure object { border: 1px solid #ccc; max-width: 100%; "
    "height: auto; }\n"
    "figure.sample img, figure.sample object { width: 540px; }\n"
    "figcaption { font-size: 0.9em; text-align: center; }\n"
    "</style>\n</head>\n<body>\n";

// Turns the records of the second reading into files. The samples of a site come before the site
// itself, so their page entries wait until site has written the heading. The first failure is kept
// in error_ and stops further plots. Only finish gives index.html and sites.csv their names; a
// writer dropped before that removes both through its streams.
class PlotWriter : public CollectionVisitor {
 public:
  PlotWriter(OutputFolder& folder, const PlotOptions& options,
             std::string_view shownName)
      : folder_(folder),
        options_(options),
        index_(folder, "index.html"),
        csv_(folder, "sites.csv") {
    std::string head(INDEX_HEAD);
    // Only the first DATAFILE, the one in the title, is replaced, and 8 is its length. The name
    // goes in already escaped, and a DATAFILE within it is not replaced again.
    head.replace(head.find("DATAFILE"), 8, htmlEscaped(shownName));
    index_.append(head);
    index_.append("<h1>" + htmlEscaped(shownName) + "</h1>\n");
    csv_.append(sitesCsvHeader());
  }

  void site(const SiteData& site) override {
    if (!siteSelected(site.number)) return;
    SiteFigure figure = siteFigure(site);
    std::string name = siteFileStem(site);
    std::string title =
        figure.title + " (SIT record " + std::to_string(site.ordinal) + ")";
    index_.append("<h2 id=\"" + name + "\">" + htmlEscaped(title) + "</h2>\n");
    if (write(name, renderSiteFigure(figure, options_.format))) {
      index_.append(entry(name, figure.title, siteFigureSize(figure)));
    }
    // The waiting samples follow the site's own plot; clearing them keeps them from appearing
    // again under the next site.
    index_.append(pendingSamples_);
    pendingSamples_.clear();
    csv_.append(sitesCsvRow(site, figure));
    // Every stored mean puts a pole on the map, whereas the csv row shows only the first.
    for (const StoredMean& mean : site.means) {
      poles_.push_back({mean.pole, tervixNumber(site.number)});
    }
  }

  void sample(const SampleData& sample) override {
    if (!sampleSelected(sample)) return;
    SampleFigure figure = sampleFigure(sample, options_.stepUnit);
    std::string name = sampleFileStem(sample);
    // The plot is written before its entry is made, so the page never points to a plot that
    // failed.
    if (!write(name, renderSampleFigure(figure, options_.format))) return;
    std::string shown =
        entry(name, "Sample " + sample.label, sampleFigureSize(), true);
    // Ordinal 0 means that no SIT record came before this sample. No site heading will follow for
    // it, so the entry goes straight to the page, under a heading written once.
    if (sample.siteOrdinal == 0) {
      if (!beforeSites_) {
        index_.append("<h2>Samples before any SIT record</h2>\n");
        beforeSites_ = true;
      }
      index_.append(shown);
    } else if (siteSelected(sample.siteNumber)) {
      // Shown under its site, whose heading comes when the site is complete.
      pendingSamples_ += shown;
    } else {
      // This sample was chosen by its label while its site was not. site returns early for such a
      // site and would never take the entry from pendingSamples_, so it is added at once.
      index_.append(shown);
    }
  }

  // Writes the pole map, index.html and sites.csv; the outcome of the run.
  PlotOutcome finish() {
    if (!pendingSamples_.empty()) index_.append(pendingSamples_);
    if (!poles_.empty()) {
      PoleFigure figure = poleFigure(poles_);
      index_.append("<h2 id=\"poles\">Virtual geomagnetic poles</h2>\n");
      if (write("poles", renderPoleFigure(figure, options_.format))) {
        index_.append(entry("poles", "Poles of the sites", poleFigureSize()));
      }
    }
    index_.append("</body>\n</html>\n");
    PlotOutcome outcome;
    std::string error;
    // The table takes its name first and the index only if that worked, so a new index never
    // appears without its table. After an earlier error neither is committed, but plots already
    // written stay in the folder.
    if (error_.empty() && !csv_.commit(error)) error_ = error;
    if (error_.empty() && !index_.commit(error)) error_ = error;
    outcome.plots = plots_;
    if (!error_.empty()) {
      outcome.status = 2;
      outcome.report = "tervix-plot: " + error_ + "\n";
    }
    return outcome;
  }

 private:
  bool siteSelected(float number) const {
    // Without a site list, all sites are selected unless samples were named. Naming only samples
    // therefore gives no site plots, no rows and no poles.
    if (options_.sites.empty()) return options_.samples.empty();
    return std::find(options_.sites.begin(), options_.sites.end(), number) !=
           options_.sites.end();
  }

  bool sampleSelected(const SampleData& sample) const {
    if (options_.sites.empty() && options_.samples.empty()) return true;
    // The two lists add up: with site 2 and label 11-1 given, every sample of site 2 is drawn and
    // 11-1 as well.
    if (sample.siteOrdinal != 0 && !options_.sites.empty() &&
        siteSelected(sample.siteNumber)) {
      return true;
    }
    // For the label SG31-2 with the code SG, both "SG31-2" and "31-2" match. The smaller of the
    // two sizes is taken because substr throws when it starts beyond the end.
    for (const std::string& label : options_.samples) {
      // The label with or without the collection code that begins it.
      if (label == sample.label ||
          label == std::string_view(sample.label)
                       .substr(std::min(sample.collectionCode.size(),
                                        sample.label.size()))) {
        return true;
      }
    }
    return false;
  }

  std::string fileName(const std::string& stem) const {
    return stem + "." + std::string(formatExtension(options_.format));
  }

  bool write(const std::string& stem, const std::string& bytes) {
    // Nothing is written after a failure, so the report names the first cause and not a later one.
    if (!error_.empty()) return false;
    // An empty rendering counts as a failure, so no empty file takes a plot's name.
    if (bytes.empty()) {
      error_ = "cannot draw " + fileName(stem);
      return false;
    }
    std::string error;
    if (!folder_.write(fileName(stem), bytes, error)) {
      error_ = error;
      return false;
    }
    ++plots_;
    return true;
  }

  // A plot of the page; samples are shown at half size, each a link to its
  // file.
  std::string entry(const std::string& stem, const std::string& caption,
                    FigureSize size, bool sample = false) const {
    // File names need no escaping: their stems come from safeName or are fixed words, which leaves
    // letters, digits and a few marks. The caption can hold text from the data file and is
    // escaped.
    std::string file = fileName(stem);
    std::string width = std::to_string(static_cast<int>(size.width));
    std::string height = std::to_string(static_cast<int>(size.height));
    std::string shown;
    // A PDF is embedded as an object, and the link inside it is what a browser shows when it
    // cannot display the PDF.
    if (options_.format == ImageFormat::PDF) {
      shown = "<object data=\"" + file +
              "\" type=\"application/pdf\" width=\"" + width + "\" height=\"" +
              height + "\"><a href=\"" + file + "\">" + file + "</a></object>";
    } else {
      shown = "<a href=\"" + file + "\"><img src=\"" + file + "\" alt=\"" +
              htmlEscaped(caption) + "\" width=\"" + width + "\" height=\"" +
              height + "\"></a>";
    }
    return std::string(sample ? "<figure class=\"sample\">" : "<figure>") +
           shown + "<figcaption>" + htmlEscaped(caption) +
           "</figcaption></figure>\n";
  }

  // The folder and the options are held by reference and must outlive the writer.
  OutputFolder& folder_;
  const PlotOptions& options_;
  OutputFolder::Stream index_;
  OutputFolder::Stream csv_;
  std::string pendingSamples_;
  std::vector<SitePole> poles_;
  bool beforeSites_ = false;
  std::size_t plots_ = 0;
  std::string error_;
};

}  // namespace

SiteFigure siteFigure(const SiteData& site) {
  SiteFigure figure;
  figure.title = "Site " + tervixNumber(site.number);
  figure.subtitle = "SIT record " + std::to_string(site.ordinal) + ", lat " +
                    tervixNumber(site.latitude) + ", lon " +
                    tervixNumber(site.longitude) +
                    "; directions as in the data file";
  for (const SampleDirection& d : site.directions) {
    if (drawable(d.direction)) {
      figure.directions.push_back(d.direction);
    } else {
      ++figure.leftOut;
    }
  }
  // The statistics use the drawable directions alone and come before the stored means, whose angle
  // to the Fisher mean needs them.
  figure.fisher = fisherStatistics(figure.directions);
  std::size_t meansLeftOut = 0;
  for (const StoredMean& mean : site.means) {
    if (!drawable(mean.direction)) {
      ++meansLeftOut;
      continue;
    }
    SiteFigure::Mean shown{mean.direction, mean.mad, std::nullopt};
    if (figure.fisher) {
      shown.angleToFisher = angleBetween(mean.direction, figure.fisher->mean);
    }
    figure.storedMeans.push_back(shown);
  }
  if (meansLeftOut > 0) {
    figure.notes.push_back(
        std::to_string(meansLeftOut) +
        " MED mean(s) left out: inclination beyond \u00B190");
  }
  Direction dipole{0.0L, site.dipoleInclination};
  if (drawable(dipole)) figure.dipole = dipole;
  // The negated comparison also catches a latitude that is not a number, which a plain "greater
  // than 90" would let through without a note.
  if (!(std::fabs(site.latitude) <= 90.0f)) {
    figure.notes.push_back(
        "latitude beyond \u00B190 as read: the dipole is "
        "drawn as tervix computes it");
  }
  return figure;
}

SampleFigure sampleFigure(const SampleData& sample, std::string_view stepUnit) {
  SampleFigure figure;
  figure.title = "Sample " + sample.label;
  figure.subtitle = "AMO record " + std::to_string(sample.ordinal) +
                    ", block " + sample.blockId + ", sample " + sample.sampleId;
  if (sample.siteOrdinal != 0) {
    figure.subtitle += ", site " + tervixNumber(sample.siteNumber);
  }
  // Any unit other than mT or C, an empty one included, gives an axis without a unit.
  figure.stepAxis = stepUnit == "mT"  ? "step (mT)"
                    : stepUnit == "C" ? "step (\u00B0C)"
                                      : "step";
  for (const DemagnetisationStep& step : sample.steps) {
    // A step needs all three: a drawable direction, a finite intensity and a finite step value.
    // One bad value leaves out the whole step, and leftOut counts it.
    if (drawable(step.direction) && std::isfinite(step.intensity) &&
        std::isfinite(step.step)) {
      figure.steps.push_back(
          {step.stepText, step.step, step.direction, step.intensity});
    } else {
      ++figure.leftOut;
    }
  }
  for (const Direction& direction : sample.directions) {
    if (drawable(direction)) figure.directions.push_back(direction);
  }
  return figure;
}

PoleFigure poleFigure(const std::vector<SitePole>& poles) {
  PoleFigure figure;
  figure.title = "Virtual geomagnetic poles";
  std::size_t northern = 0;
  std::size_t southern = 0;
  for (const SitePole& pole : poles) {
    bool finite = std::isfinite(pole.pole.latitude) &&
                  std::isfinite(pole.pole.longitude) &&
                  std::fabs(pole.pole.latitude) <= 90.0L;
    if (!finite) {
      ++figure.leftOut;
      continue;
    }
    figure.poles.push_back({pole.pole, pole.label});
    // A pole exactly on the equator counts as northern.
    ++(pole.pole.latitude >= 0.0L ? northern : southern);
  }
  // The map shows the hemisphere with more poles, and the northern one on a tie or when no pole is
  // left.
  figure.north = northern >= southern;
  std::vector<Direction> folded;
  for (const PoleFigure::Entry& entry : figure.poles) {
    Direction d{entry.pole.longitude, entry.pole.latitude};
    // Poles of the other hemisphere are turned to their opposite point before the mean is taken;
    // otherwise opposite poles would cancel out. On a northern map, latitude -86.8 and longitude
    // 193.8 count as 86.8 and 13.8. Longitude takes the place of declination and latitude that of
    // inclination. The entries in figure.poles keep their own positions.
    bool here = figure.north ? d.inclination >= 0.0L : d.inclination <= 0.0L;
    folded.push_back(here ? d : antipode(d));
  }
  figure.mean = fisherStatistics(folded);
  return figure;
}

// Site 2 in the second SIT record gives site-02-n2. The record number keeps two records with the
// same site number from sharing a file.
std::string siteFileStem(const SiteData& site) {
  std::string number = tervixNumber(site.number);
  // Site numbers below 10 get a leading zero, so that the names sort.
  if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') {
    number.insert(0, "0");
  }
  return "site-" + safeName(number) + "-n" + std::to_string(site.ordinal);
}

std::string sampleFileStem(const SampleData& sample) {
  return "sample-" + safeName(sample.blockId) + "-" +
         safeName(sample.sampleId) + "-n" + std::to_string(sample.ordinal);
}

// The fifteen columns must stay in the order in which sitesCsvRow writes them.
std::string sitesCsvHeader() {
  return "site,latitude,longitude,stored_dec,stored_inc,stored_mad,n,r,k,"
         "alpha95,fisher_dec,fisher_inc,angle,pole_lat,pole_lon\r\n";
}

std::string sitesCsvRow(const SiteData& site, const SiteFigure& figure) {
  std::string row = csvField(tervixNumber(site.number)) + "," +
                    tervixNumber(site.latitude) + "," +
                    tervixNumber(site.longitude) + ",";
  // The site's first MED record stands for its stored mean.
  const StoredMean* mean = site.means.empty() ? nullptr : &site.means.front();
  if (mean != nullptr) {
    row += tervixNumber(static_cast<float>(mean->direction.declination)) + "," +
           tervixNumber(static_cast<float>(mean->direction.inclination)) + "," +
           tervixNumber(mean->mad) + ",";
  } else {
    // Three commas stand for three empty fields, so the later columns keep their places; the other
    // branches without values do the same.
    row += ",,,";
  }
  row += std::to_string(figure.directions.size()) + ",";
  if (figure.fisher) {
    const FisherStatistics& f = *figure.fisher;
    row += fixedText(f.r, 4) + "," + generalText(f.k) + "," +
           (f.alpha95 ? fixedText(*f.alpha95, 1) : std::string()) + "," +
           fixedText(f.mean.declination, 1) + "," +
           fixedText(f.mean.inclination, 1) + ",";
    // The angle stays empty when the stored mean cannot be drawn, but its comma is still written
    // below.
    if (mean != nullptr && drawable(mean->direction)) {
      row += fixedText(angleBetween(mean->direction, f.mean), 1);
    }
    row += ",";
  } else {
    // Six empty fields: r, k, alpha95, the two Fisher angles and the angle to the stored mean.
    row += ",,,,,,";
  }
  if (mean != nullptr) {
    row += tervixNumber(static_cast<float>(mean->pole.latitude)) + "," +
           tervixNumber(static_cast<float>(mean->pole.longitude));
  } else {
    row += ",";
  }
  return row + "\r\n";
}

PlotOutcome runPlot(Platform& platform, std::string_view dataName,
                    std::string_view shownName, const std::string& folder,
                    const PlotOptions& options) {
  // Both readings open the file through this. On failure it fills in the outcome that the caller
  // then returns, with status 2, while a stop inside the data gives status 1.
  auto open = [&](PlotOutcome& outcome) -> std::optional<FileHandle> {
    OpenResult opened = platform.openForReading(dataName);
    if (opened.failure) {
      outcome.status = 2;
      outcome.report = "tervix-plot: cannot read " + std::string(shownName) +
                       ": " + std::string(messageText(*opened.failure)) + "\n";
      return std::nullopt;
    }
    return opened.handle;
  };
  auto stopped = [&](const ReadingStop& stop) {
    PlotOutcome outcome;
    outcome.status = 1;
    std::optional<TextPosition> position =
        positionInFile(platform, dataName, stop.offset, !stop.endOfFileBlanks);
    outcome.report =
        stopReport(shownName, position.value_or(TextPosition{}), stop);
    return outcome;
  };

  PlotOutcome outcome;
  std::optional<FileHandle> first = open(outcome);
  if (!first) return outcome;
  // Without a visitor this reading only looks for a stop. It comes before the folder is prepared,
  // so a file that stops the reading leaves no folder and no plot.
  if (std::optional<ReadingStop> stop =
          walkCollection(platform, *first, nullptr)) {
    return stopped(*stop);
  }

  OutputFolder output(folder);
  std::string error;
  if (!output.prepare(error)) {
    outcome.status = 2;
    outcome.report = "tervix-plot: " + error + "\n";
    return outcome;
  }
  std::optional<FileHandle> second = open(outcome);
  if (!second) return outcome;
  // The writer opens its two streams here, so the folder must have been prepared. It is declared
  // after output and thus destroyed before it.
  PlotWriter writer(output, options, shownName);
  // The file is read as it was the first time; should it have changed
  // since, its stop is reported as the first reading would have.
  if (std::optional<ReadingStop> stop =
          walkCollection(platform, *second, &writer)) {
    // Returning without finish drops the streams uncommitted, so neither index.html nor sites.csv
    // is made or replaced; plots written before the stop remain.
    return stopped(*stop);
  }
  return writer.finish();
}

}  // namespace tervix
