// The field reader over arbitrary bytes: the first byte says how many of the
// bytes behind it are requests, the rest is the data file. Each request
// consumes bytes only forward, the run ends, and any stop is one of the
// reader's own messages. The requests are made twice: by the general rule
// alone, and with the short cuts a record's read part takes (each field
// taken from the block where it lies, a record tag read as capital letters
// when it is, each number field passed over instead of read, and a text
// field with the number fields behind it found together when they are
// plain). Both times must give the same texts, consume the same bytes after
// every request and stop at the same one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "datafile/field_reader.h"
#include "platform/memory_platform.h"

namespace tervix {
namespace {

bool isReaderFailure(tervix::Failure failure) {
  using tervix::FailureKind;
  constexpr tervix::FailureSite SITE{0x2000, 0x0010};
  for (FailureKind kind :
       {FailureKind::INPUT_PAST_END_OF_FILE, FailureKind::OVERFLOW,
        FailureKind::TYPE_MISMATCH, FailureKind::OUT_OF_STRING_SPACE}) {
    if (failure == tervix::Failure{kind, SITE}) return true;
  }
  return false;
}

// What one pass made of the requests: the texts read, the bytes consumed
// after each request, and the console of the stop, if any.
struct Pass {
  std::vector<std::string> texts;
  std::vector<std::uint64_t> consumed;
  std::string stop;
};

// A text field, then the number fields behind it, one by one or, when the
// short cuts may and they are plain, found together.
template <int COUNT>
void readFieldGroup(FieldReader& reader, bool shortCuts, FailureSite site,
                    Pass& pass) {
  if (FieldReader::PlainFields fields;
      shortCuts && reader.findPlainFields<COUNT>(fields)) {
    pass.texts.emplace_back(fields.first);
    reader.passPlainFields(fields);
    return;
  }
  pass.texts.emplace_back(shortCuts ? reader.readTextField(site)
                                    : reader.readTextFieldByRule(site));
  for (int i = 1; i < COUNT; ++i) {
    if (shortCuts) {
      reader.skipNumberField(site);
    } else {
      reader.readNumberFieldByRule(site);
    }
  }
}

Pass makeRequests(std::string_view requests, const std::string& data,
                  std::size_t readChunk, bool shortCuts) {
  MemoryPlatform platform;
  platform.files["DADOS.DAT"] = data;
  platform.readChunk = readChunk;
  constexpr FailureSite SITE{0x2000, 0x0010};
  Pass pass;
  {
    FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
    std::uint64_t consumed = 0;
    try {
      StopAsValue stopsComeBack;
      for (char request : requests) {
        const auto code = static_cast<unsigned char>(request);
        switch (code % 6) {
          case 0:
            if (std::uint32_t letters;
                shortCuts && reader.readCapitalTag(letters)) {
              pass.texts.emplace_back(reinterpret_cast<const char*>(&letters),
                                      3);
            } else {
              pass.texts.emplace_back(shortCuts
                                          ? reader.readTextField(SITE)
                                          : reader.readTextFieldByRule(SITE));
            }
            if (pass.texts.back().size() > MAX_TEXT_LENGTH) std::abort();
            break;
          case 1:
            if (shortCuts) {
              reader.skipNumberField(SITE);
            } else {
              reader.readNumberFieldByRule(SITE);
            }
            break;
          case 2:
            reader.readChar(SITE);
            break;
          case 3:
            if (reader.readLine(SITE).size() > MAX_TEXT_LENGTH) std::abort();
            break;
          case 4:
            reader.atEndOfData(SITE);
            break;
          case 5:
            switch (code / 6 % 3) {
              case 0:
                readFieldGroup<2>(reader, shortCuts, SITE, pass);
                break;
              case 1:
                readFieldGroup<4>(reader, shortCuts, SITE, pass);
                break;
              case 2:
                readFieldGroup<10>(reader, shortCuts, SITE, pass);
                break;
            }
            break;
        }
        if (reader.bytesConsumed() < consumed) std::abort();
        consumed = reader.bytesConsumed();
        pass.consumed.push_back(consumed);
      }
    } catch (const Stopped& stopped) {
      if (!isReaderFailure(stopped.failure)) std::abort();
      pass.stop = failureReport(stopped.failure);
    }
  }
  return pass;
}

}  // namespace
}  // namespace tervix

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tervix;
  if (size == 0) return 0;
  std::size_t requestCount = std::min<std::size_t>(data[0] % 64, size - 1);
  std::string_view requests(reinterpret_cast<const char*>(data) + 1,
                            requestCount);
  const std::string file(reinterpret_cast<const char*>(data) + 1 + requestCount,
                         size - 1 - requestCount);
  // Short reads join blocks anywhere; whole blocks let the short cuts,
  // which need room in the block, take the fields.
  constexpr std::size_t READ_CHUNKS[] = {1, 8, 22, std::size_t{1} << 16};
  const std::size_t readChunk = READ_CHUNKS[data[0] >> 6];
  const Pass plain = makeRequests(requests, file, readChunk, false);
  const Pass shortCut = makeRequests(requests, file, readChunk, true);
  if (plain.texts != shortCut.texts || plain.consumed != shortCut.consumed ||
      plain.stop != shortCut.stop) {
    std::abort();
  }
  return 0;
}
