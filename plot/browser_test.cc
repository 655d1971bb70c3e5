// index.html in a real browser: headless Chromium opens the page of the
// campanha collection, every image loads, and a screenshot has the plots'
// ink where the page puts them. Skipped when Chromium is not installed.
#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/program_runner.h"

namespace tervix {
namespace {

// Runs the plot program on the example collection in a scratch directory, then looks at the
// resulting page twice through a browser. The first run opens a copy of the page whose script
// writes the state and box of the images into an attribute of the body, and the test parses that
// attribute out of the dumped DOM. The second run takes a screenshot of the unchanged page, and
// the boxes from the first tell where in its pixels to look for ink. Both runs must therefore lay
// the page out alike, which is why they share one set of window options.
const std::filesystem::path SOURCE_DIR = TERVIX_SOURCE_DIR;

// Walks PATH from left to right as a shell does, so the first executable entry wins. An unset PATH
// is read as an empty one and ends in nullopt.
std::optional<std::filesystem::path> findChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::filesystem::path candidate =
        std::filesystem::path(folder) / "chromium";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The shell takes everything between single quotes literally, so only the quote itself needs care:
// it closes the string, adds an escaped quote and opens it again. The word it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// One headless run with a fresh profile; its standard output.
ProgramOutcome runChromium(const std::filesystem::path& chromium,
                           const std::filesystem::path& profile,
                           const std::vector<std::string>& arguments,
                           const std::string& directory) {
  // The window size bounds what the screenshot shows; images that reach beyond it are passed over
  // in the ink check.
  std::vector<std::string> words = {chromium.string(),
                                    "--headless",
                                    "--disable-gpu",
                                    "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update",
                                    "--disable-sync",
                                    "--hide-scrollbars",
                                    "--window-size=1400,2400",
                                    "--user-data-dir=" + profile.string()};
  // Chromium refuses to run as root inside its sandbox.
  if (geteuid() == 0) words.push_back("--no-sandbox");
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::string command;
  for (const std::string& word : words) command += shellQuoted(word) + " ";
  // The shell is there for the redirection, which drops what Chromium writes to standard error. It
  // is appended unquoted, since a quoted one would reach Chromium as an argument.
  return runCommand({"/bin/sh", "-c", command + "2>/dev/null"}, directory, 180);
}

// One row of the report. The box is in whole CSS pixels from the corner of the viewport, and the
// test uses the same numbers as pixel positions in the screenshot, which needs an unscrolled page
// and a device scale of one.
struct ImageBox {
  std::string source;
  bool loaded;
  int left, top, width, height;
};

// The report the probe script leaves in the page: one image a row.
std::vector<ImageBox> imageBoxes(const std::string& dom) {
  std::vector<ImageBox> boxes;
  // The equals sign and quote belong to the search: the dump also holds the probe's own text,
  // where the name is followed by a quote and a comma, and that must not match.
  std::size_t at = dom.find("data-report=\"");
  // Without the attribute the load handler did not finish; the empty list then fails the
  // comparison of counts in the test.
  if (at == std::string::npos) return boxes;
  at += 13;
  std::string report = dom.substr(at, dom.find('"', at) - at);
  std::stringstream rows(report);
  std::string row;
  while (std::getline(rows, row, ';')) {
    std::stringstream fields(row);
    std::string source, loaded, left, top, width, height;
    // The order is that of the array in the probe. A row a.svg,1,8,120,640,480 is a loaded image
    // 640 wide and 480 high at (8, 120). Nothing escapes the separators, so a source must hold no
    // comma or semicolon.
    std::getline(fields, source, ',');
    std::getline(fields, loaded, ',');
    std::getline(fields, left, ',');
    std::getline(fields, top, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    boxes.push_back({source, loaded == "1", std::stoi(left), std::stoi(top),
                     std::stoi(width), std::stoi(height)});
  }
  return boxes;
}

// Waits for the load event, before which images may still change their boxes. A failed image
// counts as complete too, so it takes a natural width above zero to tell that it loaded.
constexpr std::string_view PROBE =
    "<script>\nwindow.addEventListener('load', () => {\n"
    "  const rows = Array.from(document.images).map(i => {\n"
    "    const r = i.getBoundingClientRect();\n"
    "    return [i.getAttribute('src'), i.complete && i.naturalWidth > 0 ? 1 : "
    "0, Math.round(r.left), Math.round(r.top), Math.round(r.width), "
    "Math.round(r.height)].join(',');\n  });\n"
    "  document.body.setAttribute('data-report', rows.join(';'));\n});\n"
    "</script>\n";

TEST(BrowserIndex, EveryPlotLoadsAndItsInkIsWhereThePagePutsIt) {
  std::optional<std::filesystem::path> chromium = findChromium();
  if (!chromium) {
    GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh "
                    "--plot installs it): the page is not checked in a browser";
  }
  ScratchDirectory directory;
  std::filesystem::path folder =
      std::filesystem::path(directory.path()) / "plots";
  ProgramOutcome plotted = runCommand(
      {TERVIX_PLOT_BINARY, (SOURCE_DIR / "examples" / "campanha.dat").string(),
       folder.string()},
      directory.path());
  ASSERT_EQ(plotted.status, 0);

  // A copy of the page with a script that reports each image; the script
  // changes no layout, so the boxes are those of index.html.
  std::string index = readFile(folder / "index.html");
  std::string probe = index;
  probe.insert(probe.find("</body>"), PROBE);
  // The copy lies beside index.html so that relative image sources lead to the same files.
  directory.write("plots/probe.html", probe);
  ProgramOutcome dom = runChromium(
      *chromium, std::filesystem::path(directory.path()) / "profile-dom",
      {"--virtual-time-budget=10000", "--dump-dom",
       "file://" + (folder / "probe.html").string()},
      directory.path());
  ASSERT_EQ(dom.status, 0);
  std::vector<ImageBox> boxes = imageBoxes(dom.console);
  std::size_t images = 0;
  // Counting tags in the page's text gives a number that does not come from the browser, so an
  // image missing from the report is noticed. Without ++at, find would return the same tag
  // forever.
  for (std::size_t at = 0; (at = index.find("<img ", at)) != std::string::npos;
       ++at) {
    ++images;
  }
  ASSERT_EQ(boxes.size(), images) << dom.console.substr(0, 2000);
  ASSERT_GT(images, 60u);
  for (const ImageBox& box : boxes) {
    EXPECT_TRUE(box.loaded) << box.source << " is a broken image";
  }

  std::filesystem::path shot =
      std::filesystem::path(directory.path()) / "shot.png";
  ProgramOutcome screenshot = runChromium(
      *chromium, std::filesystem::path(directory.path()) / "profile-shot",
      {"--screenshot=" + shot.string(),
       "file://" + (folder / "index.html").string()},
      directory.path());
  ASSERT_EQ(screenshot.status, 0);
  cairo_surface_t* image = cairo_image_surface_create_from_png(shot.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  int width = cairo_image_surface_get_width(image);
  int height = cairo_image_surface_get_height(image);
  int stride = cairo_image_surface_get_stride(image);
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  // Cairo keeps a pixel as a 32-bit word in native byte order, so copying it into an integer puts
  // red in bits 16 to 23 on any machine. Dark means a channel sum below 384: a grey of 127 sums to
  // 381 and counts, one of 128 does not.
  auto dark = [&](int x, int y) {
    std::uint32_t pixel;
    std::memcpy(&pixel, pixels + y * stride + x * 4, 4);
    int luminance = static_cast<int>(((pixel >> 16) & 0xFF) +
                                     ((pixel >> 8) & 0xFF) + (pixel & 0xFF));
    return luminance < 3 * 128;
  };
  // Right and bottom are exclusive. Nothing is clipped, so the rectangle must lie within the
  // image; an empty one gives 0 and avoids a division by zero.
  auto darkShare = [&](int left, int top, int right, int bottom) {
    long count = 0, all = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x, ++all) count += dark(x, y) ? 1 : 0;
    }
    return all > 0 ? static_cast<double>(count) / static_cast<double>(all)
                   : 0.0;
  };
  int shown = 0;
  int rightmost = 0;
  for (const ImageBox& box : boxes) {
    if (box.top + box.height > height || box.left + box.width > width) continue;
    ++shown;
    rightmost = std::max(rightmost, box.left + box.width);
    SCOPED_TRACE(box.source);
    // A plot is mostly white paper with black lines, symbols and text.
    double share =
        darkShare(box.left + 2, box.top + 2, box.left + box.width - 2,
                  box.top + box.height - 2);
    // A blank plot falls below the lower bound, a mostly black one above the upper. A box of 640
    // by 480 leaves 636 by 476 pixels inside its edges, of which at least 909 must be dark.
    EXPECT_GT(share, 0.003);
    EXPECT_LT(share, 0.5);
  }
  // Keeps the loop above from passing merely because it skipped the images.
  EXPECT_GE(shown, 4);
  // Beside the plots the page is blank.
  EXPECT_LT(darkShare(rightmost + 8, 0, width, height), 0.001);
  cairo_surface_destroy(image);
}

}  // namespace
}  // namespace tervix
