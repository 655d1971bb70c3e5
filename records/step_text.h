// The step text of the step-zero records (LAV, SUS and ANI): its zero test
// when no conversion is needed, and the pass over a record the listing will
// not show.
#ifndef TERVIX_RECORDS_STEP_TEXT_H_
#define TERVIX_RECORDS_STEP_TEXT_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "datafile/field_reader.h"

namespace tervix {

// The step test of a text whose conversion cannot fail: a sign, then up to
// sixteen bytes of digits with at most one point among them. Its value is
// zero exactly when every digit is 0, since any other digit gives at least
// 1E-16. Empty for every other text, which takes the conversion.
inline std::optional<bool> plainStepIsZero(std::string_view text) {
  constexpr std::size_t LONGEST = 16;
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Most steps are written with one or two digits.
  if (text.size() == 1 && isDigit(text[0])) return text[0] == '0';
  if (text.size() == 2 && isDigit(text[0]) && isDigit(text[1])) {
    return text[0] == '0' && text[1] == '0';
  }
  if (text.empty() || text.size() > LONGEST) return std::nullopt;
  std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  bool zero = true;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      digits = true;
      zero = zero && c == '0';
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  return zero;
}

// A step-zero record with VALUE_COUNT values, right behind its tag, that the
// listing will not show, passed over whole when its step and values are
// plain fields (see FieldReader::findPlainFields) and the step text is
// plain: true then. Its values are shown only for a zero step when
// `valuesShown` (the kind's option word is given); such a record sets
// nothing in the ListingContext, and none of its fields could stop the run,
// so nothing else of it is needed. False, consuming nothing, for any other
// record, which its lister reads.
template <int VALUE_COUNT>
inline bool passUnshownStepRecord(FieldReader& reader, bool valuesShown) {
  FieldReader::PlainFields fields;
  if (!reader.findPlainFields<1 + VALUE_COUNT>(fields)) return false;
  const std::optional<bool> zero = plainStepIsZero(fields.first);
  if (!zero || (*zero && valuesShown)) return false;
  reader.passPlainFields(fields);
  return true;
}

}  // namespace tervix

#endif  // TERVIX_RECORDS_STEP_TEXT_H_
