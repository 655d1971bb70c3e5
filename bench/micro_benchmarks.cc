// The costs of the hot paths: numberValue, the number texts, and scanning
// fields of a realistic data file.
#include <benchmark/benchmark.h>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "datafile/field_reader.h"
#include "datafile/number_value.h"
#include "listing/number_text.h"
#include "platform/memory_platform.h"

namespace tervix {
namespace {

constexpr FailureSite SITE{0x2000, 0x0030};

const std::vector<std::string> NUMBER_TEXTS = {
    "136.4", "-23", "0",     "350.0625", "12", "-46.2",
    "4.2",   "1E3", "0.017", "359.9999", "25", "-40.125"};

const std::vector<float> VALUES = {136.4f, -23.0f,    0.0f,  350.0625f,
                                   12.0f,  -46.2f,    4.2f,  1000.0f,
                                   0.017f, 359.9999f, 25.0f, -40.125f};

void BM_NumberValue(benchmark::State& state) {
  StopAsValue stopsComeBack;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        numberValue(NUMBER_TEXTS[i++ % NUMBER_TEXTS.size()], SITE));
  }
}
BENCHMARK(BM_NumberValue);

void BM_NumberText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(numberText(VALUES[i++ % VALUES.size()]));
  }
}
BENCHMARK(BM_NumberText);

// The general conversion that numberText takes only outside its short cut.
void BM_GeneralNumberText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generalNumberText(VALUES[i++ % VALUES.size()]));
  }
}
BENCHMARK(BM_GeneralNumberText);

void BM_TemplateText(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(templateText(VALUES[i++ % VALUES.size()]));
  }
}
BENCHMARK(BM_TemplateText);

// Fields as the listers read them: a text tag, then number fields.
void BM_FieldScanning(benchmark::State& state) {
  std::string data;
  while (data.size() < (4 << 20)) {
    data += "LAV,10,216.1026,-84.8,458.0270\r\n";
    data += "LAV,0,76.60,-12.4,436.43\r\n";
  }
  MemoryPlatform platform;
  StopAsValue stopsComeBack;
  platform.files["DADOS.DAT"] = data;
  for (auto _ : state) {
    FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
    while (!reader.atEndOfData(SITE)) {
      benchmark::DoNotOptimize(reader.readTextField(SITE));
      benchmark::DoNotOptimize(reader.readTextField(SITE));
      benchmark::DoNotOptimize(reader.readNumberField(SITE));
      benchmark::DoNotOptimize(reader.readNumberField(SITE));
      benchmark::DoNotOptimize(reader.readNumberField(SITE));
    }
    reader.close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_FieldScanning)->Unit(benchmark::kMillisecond);

// Number fields alone, lines of `fields` over and over: as the measurement
// and anisotropy records hold them, and the same values with exponents, as
// the mixed files write some of them.
void BM_NumberFields(benchmark::State& state, std::string_view fields) {
  std::string data;
  while (data.size() < (4 << 20)) data += fields;
  MemoryPlatform platform;
  StopAsValue stopsComeBack;
  platform.files["DADOS.DAT"] = data;
  for (auto _ : state) {
    FieldReader reader(platform, platform.openForReading("DADOS.DAT").handle);
    while (!reader.atEndOfData(SITE)) {
      benchmark::DoNotOptimize(reader.readNumberField(SITE));
    }
    reader.close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(data.size()));
}
BENCHMARK_CAPTURE(BM_NumberFields, Plain,
                  std::string_view("216.1026,-84.8,458.027,0,12.5,-3\r\n"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(
    BM_NumberFields, Exponents,
    std::string_view("2.161026E2,-8.48e1,458027D-3,0E0,1.25d+1,-3E0\r\n"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tervix

BENCHMARK_MAIN();
