// numberValue and the number texts. For plain decimal texts of up to 18
// digits numberValue agrees with strtod; the number texts of any finite float
// keep their shapes, numberText reads back within half a unit of its seventh
// digit, and the integer short cuts of the texts agree with the general
// conversion. The bytes read as a data file of number and text fields give
// the same in whole blocks as in blocks of one byte, where no field takes
// the reader's short cuts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/stop.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/number_text.h"
#include "platform/memory_platform.h"

namespace {

constexpr tervix::FailureSite SITE{0x2000, 0x0020};

int significantDigits(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c == 'E') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  std::size_t last = digits.find_last_not_of('0');
  return static_cast<int>(last - first + 1);
}

void checkTexts(float value) {
  using namespace tervix;
  ShortText general = generalNumberText(value);
  std::string_view expectedCompact =
      value < 0.0f ? general.view() : general.view().substr(1);
  if (numberText(value).view() != general.view() ||
      compactNumber(value).view() != expectedCompact ||
      templateText(value).view() != generalTemplateText(value).view()) {
    std::abort();
  }
  if (!std::isfinite(value)) return;
  ShortText plain = numberText(value);
  std::string_view text = plain.view();
  for (char c : text) {
    if (std::strchr("0123456789.-E+ ", c) == nullptr) std::abort();
  }
  if (significantDigits(text) > 7) std::abort();
  // Read back: within half a unit of the seventh significant digit.
  std::string copy(text);
  double back = std::strtod(copy.c_str(), nullptr);
  if (value != 0.0f) {
    double exact = static_cast<double>(value);
    double unit = std::pow(10.0, std::floor(std::log10(std::fabs(exact))) - 6);
    if (std::fabs(back - exact) > unit * 0.5 * (1 + 1e-6)) std::abort();
  } else if (back != 0.0) {
    std::abort();
  }
  ShortText compactText = compactNumber(value);
  std::string_view compact = compactText.view();
  if (compact.empty() || compact[0] == ' ') std::abort();
  ShortText templated = templateText(value);
  std::string_view shaped = templated.view();
  if (shaped.empty() || shaped.back() != ' ') std::abort();
}

// The fields of `bytes` read in blocks of `blockBytes`: numbers by their
// bits, texts and single bytes as they are, and the stop's message.
std::string readAsFields(std::string_view bytes, std::size_t blockBytes) {
  using namespace tervix;
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = std::string(bytes);
  platform.readChunk = blockBytes;
  std::string results;
  {
    FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
    try {
      StopAsValue stopsComeBack;
      for (int i = 0; !reader.atEndOfData(SITE); ++i) {
        if (i % 3 == 0) {
          float value = reader.readNumberField(SITE);
          results.append(reinterpret_cast<const char*>(&value), sizeof value);
        } else if (i % 3 == 1) {
          results += reader.readTextField(SITE);
        } else {
          results += reader.readChar(SITE);
        }
        results += '|';
      }
    } catch (const Stopped& stopped) {
      results += failureReport(stopped.failure);
    }
  }
  return results;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  if (size >= 4) {
    float value;
    std::memcpy(&value, data, 4);
    checkTexts(value);
  }
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (readAsFields(bytes, 1 << 16) != readAsFields(bytes, 1)) std::abort();
  // A plain decimal text: sign, up to 18 digits with one point, exponent.
  std::string text;
  std::size_t digits = 0;
  bool point = false;
  for (std::size_t i = 0; i < size && digits < 18; ++i) {
    unsigned char b = data[i];
    if (i == 0 && b % 7 == 0) {
      text += '-';
    } else if (!point && b % 11 == 0) {
      text += '.';
      point = true;
    } else {
      text += static_cast<char>('0' + b % 10);
      ++digits;
    }
  }
  if (size > 0 && data[size - 1] % 3 == 0) {
    text += 'E' + std::to_string(static_cast<int>(data[size - 1]) - 128);
  }
  double expected = std::strtod(text.c_str(), nullptr);
  bool overflows = std::isinf(expected);
  try {
    StopAsValue stopsComeBack;
    double value = numberValue(text, SITE);
    if (overflows) std::abort();
    if (std::memcmp(&value, &expected, sizeof value) != 0 &&
        !(value == 0.0 && expected == 0.0)) {
      std::abort();
    }
  } catch (const Stopped&) {
    if (!overflows) std::abort();
  }
  return 0;
}
