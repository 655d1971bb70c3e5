// The quotes and blanks that every listing line is assembled from.
#ifndef TERVIX_LISTING_TEXT_PIECES_H_
#define TERVIX_LISTING_TEXT_PIECES_H_

#include <string_view>

namespace tervix {

constexpr std::string_view QUOTE = "\"";
constexpr std::string_view BLANK = " ";
constexpr std::string_view QUOTE_BLANK = "\" ";
constexpr std::string_view QUOTE_BLANK_QUOTE = "\" \"";
constexpr std::string_view BLANK_QUOTE = " \"";

}  // namespace tervix

#endif  // TERVIX_LISTING_TEXT_PIECES_H_
