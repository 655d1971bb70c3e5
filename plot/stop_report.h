// How tervix-plot says that tervix stops on a data file: as tervix-check
// reports an error, NAME:LINE:COL: error: ..., with tervix's message.
#ifndef TERVIX_PLOT_STOP_REPORT_H_
#define TERVIX_PLOT_STOP_REPORT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "plot/collection.h"

namespace tervix {

// A line and a column, both from 1, in bytes; lines end at LF.
struct TextPosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

// The position of `offset` in the file `name`, read again through
// `platform` a block at a time; with `skipBlanks`, of the first byte at or
// behind it that is not a blank (where a field begins). Empty when the file
// can no longer be read.
std::optional<TextPosition> positionInFile(Platform& platform,
                                           std::string_view name,
                                           std::uint64_t offset,
                                           bool skipBlanks);

// The line of the report, LF included, for the file shown as `shownName`.
std::string stopReport(std::string_view shownName, TextPosition position,
                       const ReadingStop& stop);

}  // namespace tervix

#endif  // TERVIX_PLOT_STOP_REPORT_H_
