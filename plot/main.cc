// tervix-plot: draws the collection of a data file, read exactly as tervix
// reads it, as equal-area plots, demagnetisation diagrams and a pole map.
#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_platform.h"
#include "plot/figures.h"
#include "plot/plot_run.h"

namespace {

// Reads the command line into PlotOptions and two names, then hands both to runPlot with a POSIX
// platform and exits with the status it reports. Arguments are handled strictly from left to
// right, and the first wrong one ends the program before the platform is made. Help and version go
// to stdout, usage errors and the run's report to stderr.
constexpr int STATUS_USAGE = 2;

constexpr std::string_view USAGE =
    "Usage: tervix-plot [--format svg|pdf|png] [--site N]... "
    "[--sample LABEL]... [--step-unit mT|C] DATAFILE OUTPUT-FOLDER\n";

constexpr std::string_view HELP =
    "Draws the sites and samples of a TERVIX data file, read exactly as\n"
    "tervix reads it, into OUTPUT-FOLDER: an equal-area plot of each site\n"
    "(its DIR directions, the stored MED mean with its MAD, the Fisher mean\n"
    "with its alpha95 and the axial dipole direction), a demagnetisation\n"
    "figure of each sample (orthogonal vector diagram, equal-area plot of\n"
    "the steps, intensity against step), a map of the virtual geomagnetic\n"
    "poles, index.html showing them all, and sites.csv.\n"
    "\n"
    "  --format svg|pdf|png  the plots' format (default svg)\n"
    "  --site N              draw site N and its samples; may be repeated\n"
    "  --sample LABEL        draw the sample tervix labels LABEL; may be\n"
    "                        repeated\n"
    "  --step-unit mT|C      name the steps' unit on the axes\n"
    "  --help, --version\n"
    "\n"
    "When tervix stops on the data file, tervix-plot says where, as\n"
    "tervix-check does, writes no plot and exits with 1. Exit status 2: a\n"
    "wrong command line, a data file that cannot be read or a folder that\n"
    "cannot be written.\n";

void print(std::FILE* stream, std::string_view text) {
  // Written by length, because a string_view need not end in a null character.
  std::fwrite(text.data(), 1, text.size(), stream);
}

// Returns the exit status so that main can report and leave in one return statement.
int usageError(const std::string& message) {
  print(stderr, "tervix-plot: " + message + "\n" + std::string(USAGE));
  return STATUS_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  tervix::PlotOptions options;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    // "--option=value" and "--option value" alike.
    std::string_view value;
    bool inline_value = false;
    // Only arguments with two dashes are split, so a file name such as a=b stays whole.
    if (argument.starts_with("--")) {
      std::size_t equals = argument.find('=');
      // The first equals sign splits: --sample=A=B asks for the label A=B.
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
        argument = argument.substr(0, equals);
        // A flag rather than a test for an empty value, so that --sample= counts as given and does
        // not swallow the next argument.
        inline_value = true;
      }
    }
    // Moves i past the value it takes, so an option must call it only once. The next argument is
    // taken even if it starts with a dash.
    auto takeValue = [&]() -> bool {
      if (inline_value) return true;
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return true;
    };
    if (argument == "--help" || argument == "-h") {
      // Acts as soon as it is met: an error further left is reported instead, one further right
      // goes unnoticed.
      print(stdout, USAGE);
      print(stdout, HELP);
      return 0;
    }
    if (argument == "--version") {
      print(stdout, "tervix-plot " TERVIX_VERSION "\n");
      return 0;
    }
    if (argument == "--format") {
      if (!takeValue()) return usageError("--format needs svg, pdf or png");
      if (value == "svg") {
        options.format = tervix::ImageFormat::SVG;
      } else if (value == "pdf") {
        options.format = tervix::ImageFormat::PDF;
      } else if (value == "png") {
        options.format = tervix::ImageFormat::PNG;
      } else {
        return usageError("unknown format " + std::string(value));
      }
    } else if (argument == "--site") {
      float number = 0.0f;
      if (!takeValue()) return usageError("--site needs a site number");
      auto [end, ec] =
          std::from_chars(value.data(), value.data() + value.size(), number);
      // from_chars stops at the first character it cannot use, so the end has to be checked too:
      // 12a parses as 12 and is refused here. An empty value fails through ec.
      if (ec != std::errc() || end != value.data() + value.size()) {
        return usageError("--site needs a site number, not " +
                          std::string(value));
      }
      options.sites.push_back(number);
    } else if (argument == "--sample") {
      if (!takeValue()) return usageError("--sample needs a sample label");
      options.samples.emplace_back(value);
    } else if (argument == "--step-unit") {
      // The value is only set once takeValue has succeeded, so it has to be called first.
      if (!takeValue() || (value != "mT" && value != "C")) {
        return usageError("--step-unit needs mT or C");
      }
      options.stepUnit = value;
    } else if (argument == "--") {
      // After a bare -- the rest are names, even with a leading dash. Using up i here also ends
      // the outer loop.
      for (++i; i < argc; ++i) names.emplace_back(argv[i]);
    } else if (argument.starts_with("-") && argument.size() > 1) {
      // Quotes argv[i] because argument has already lost any =value part.
      return usageError("unknown option " + std::string(argv[i]));
    } else {
      names.emplace_back(argument);
    }
  }
  if (names.size() != 2) {
    return usageError(names.size() < 2 ? "DATAFILE and OUTPUT-FOLDER needed"
                                       : "too many arguments");
  }

  std::unique_ptr<tervix::Platform> platform = tervix::makePosixPlatform();
  tervix::PlotOutcome outcome =
      tervix::runPlot(*platform, names[0], names[0], names[1], options);
  print(stderr, outcome.report);
  tervix::releaseDrawingCaches();
  return outcome.status;
}
