// Writes a realistic data file of about the requested size, the same bytes
// for the same seed: a collection of sites, each with blocks and cylinders,
// their samples, demagnetisation steps, susceptibility, anisotropy and
// directions, and the site's mean direction. CR LF line ends.
//
//   generate_data MEGABYTES SEED OUTPUT [PROFILE]
//
// PROFILE "lab" (the default) has long demagnetisation series: most lines
// are measurements. PROFILE "mix" is the mix of a whole laboratory's files:
// every record kind, sites of 8 to 12 records, SIT and MED about 9 % of the
// records each, AMO and LAV about 20 % each, ANI, DIR and SUS about 10 %
// each, orientations about 13 %; about 12 % of the numbers written with an
// exponent (E, e, D or d), some site numbers in hexadecimal and some numbers
// with a type mark.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// splitmix64: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A whole number from low to high, both included.
  long between(long low, long high) {
    return low + static_cast<long>(next() %
                                   static_cast<std::uint64_t>(high - low + 1));
  }

 private:
  std::uint64_t state_;
};

// A decimal with the given number of decimals, between low and high.
void appendDecimal(std::string& out, Random& random, long low, long high,
                   int decimals) {
  long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  long value = random.between(low * scale, high * scale);
  if (value < 0) {
    out += '-';
    value = -value;
  }
  out += std::to_string(value / scale);
  if (decimals > 0) {
    std::string fraction = std::to_string(value % scale);
    out += '.';
    out.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
    out += fraction;
  }
}

void appendNumber(std::string& out, Random& random, long low, long high) {
  appendDecimal(out, random, low, high, static_cast<int>(random.between(1, 4)));
}

void line(std::string& out) { out += "\r\n"; }

// How a profile writes a number between low and high.
using AppendNumber = void (*)(std::string& out, Random& random, long low,
                              long high);

// A SIT record's fields behind its site number: the three numbers, the
// degrees, minutes and seconds of both coordinates, and the present field.
void writeSiteFields(std::string& out, Random& random, AppendNumber number) {
  out += ',' + std::to_string(random.between(1, 20)) + "," +
         std::to_string(random.between(1, 9)) + "," +
         std::to_string(random.between(10, 400)) + ",";
  out += std::to_string(random.between(-60, 60)) + "," +
         std::to_string(random.between(0, 59)) + "," +
         std::to_string(random.between(0, 59)) + ",";
  out += std::to_string(random.between(-179, 179)) + "," +
         std::to_string(random.between(0, 59)) + "," +
         std::to_string(random.between(0, 59)) + ",";
  number(out, random, -60, 60);
  out += ',';
  number(out, random, -90, 90);
  line(out);
}

void writeSite(std::string& out, Random& random, int site) {
  out += "SIT," + std::to_string(site);
  writeSiteFields(out, random, appendNumber);
}

void writeOrientation(std::string& out, Random& random, int block) {
  static constexpr const char* TAGS[] = {"BLO", "BPB", "CIL", "BPC"};
  std::size_t kind = static_cast<std::size_t>(random.between(0, 3));
  out += TAGS[kind];
  out += ',' + std::to_string(block);
  if (kind >= 2) out += static_cast<char>('A' + random.between(0, 3));
  out += ",0," + std::to_string(random.between(8, 17)) + "," +
         std::to_string(random.between(0, 59)) + ",0,";
  long sun = random.between(0, 359);
  long sunChoice = random.between(0, 9);
  std::string sunText = sunChoice == 0 ? "999" : std::to_string(sun);
  out += sunText + ',';
  long offset = random.between(-8, 8);
  out += std::to_string(((sun + offset) % 360 + 360) % 360) + ',';
  out += std::to_string(random.between(5, 85));
  line(out);
}

// A sample's AMO record.
void writeSampleRecord(std::string& out, Random& random, int sample,
                       AppendNumber number) {
  out += "AMO," + std::to_string(sample) + static_cast<char>('A' + sample % 4) +
         ",";
  number(out, random, 1, 30);
  out += ',';
  number(out, random, 0, 99);
  out += random.between(0, 1) ? ",K1," : ",XXX,";
  out += random.between(0, 1) ? "M2," : "XXX,";
  number(out, random, 0, 360);
  out += ',';
  number(out, random, -90, 90);
  out += random.between(0, 1) ? ",A3," : ",XXX,";
  number(out, random, 0, 10);
  out += ',';
  number(out, random, 0, 10);
  line(out);
}

// A site's MED record, behind its blocks.
void writeMean(std::string& out, Random& random, int site, long blocks,
               AppendNumber number) {
  out += "MED,";
  number(out, random, 0, 359);
  out += ',';
  number(out, random, -89, 89);
  out += ',';
  number(out, random, 1, 20);
  out += ",\"site " + std::to_string(site) + ", n=" + std::to_string(blocks) +
         "\"";
  line(out);
}

void writeSample(std::string& out, Random& random, int sample) {
  writeSampleRecord(out, random, sample, appendNumber);

  static constexpr int STEPS[] = {0, 5, 10, 15, 20, 30, 40, 50, 60, 80};
  for (int step : STEPS) {
    out += "LAV," + std::to_string(step) + ",";
    appendNumber(out, random, 0, 359);
    out += ',';
    appendNumber(out, random, -89, 89);
    out += ',';
    appendNumber(out, random, 1, 900);
    line(out);
  }
  out += "SUS,0,";
  appendNumber(out, random, 1, 5000);
  line(out);
  out += "ANI,0";
  for (int i = 0; i < 9; ++i) {
    out += ',';
    appendNumber(out, random, -90, 360);
  }
  line(out);
  out += "DIR,";
  appendNumber(out, random, 0, 359);
  out += ',';
  appendNumber(out, random, -89, 89);
  out += ',';
  appendNumber(out, random, 0, 15);
  out += ",PCA 10-60";
  line(out);
}

// A number of the mix: mostly as appendNumber writes it, about one in six
// with an exponent that leaves the same kind of value (with the whole
// numbers of the records, about 12 % of all the numbers).
void appendMixNumber(std::string& out, Random& random, long low, long high) {
  if (random.between(0, 99) >= 18) {
    appendNumber(out, random, low, high);
    return;
  }
  long thousandths = random.between(low * 1000, high * 1000);
  if (thousandths < 0) {
    out += '-';
    thousandths = -thousandths;
  }
  const std::string digits = std::to_string(thousandths);
  const long length = static_cast<long>(digits.size());
  const long before = random.between(0, length);
  out.append(digits, 0, static_cast<std::size_t>(before));
  if (before < length) {
    out += '.';
    out.append(digits, static_cast<std::size_t>(before));
  }
  static constexpr char LETTERS[] = {'E', 'e', 'D', 'd'};
  out += LETTERS[random.between(0, 3)];
  const long exponent = length - before - 3;
  if (exponent >= 0 && random.between(0, 1) == 1) out += '+';
  out += std::to_string(exponent);
}

// A mix number with, now and then, a type mark that changes nothing.
void appendMarkedNumber(std::string& out, Random& random, long low, long high) {
  appendMixNumber(out, random, low, high);
  long mark = random.between(0, 19);
  if (mark == 0) out += '#';
  if (mark == 1) out += '!';
}

void writeMixSite(std::string& out, Random& random, int site) {
  out += "SIT,";
  long form = random.between(0, 9);
  if (form == 0) {
    char hex[16];
    auto end = std::to_chars(hex, hex + sizeof hex, site, 16).ptr;
    out += "&H" + std::string(hex, end);
  } else {
    out += std::to_string(site);
    if (form == 1 && site <= 32767) out += '%';
  }
  writeSiteFields(out, random, appendMixNumber);
}

// One record of a sample's measurements: a step, a susceptibility, an
// anisotropy or a direction, in the mix's proportions.
void writeMixMeasurement(std::string& out, Random& random) {
  static constexpr int STEPS[] = {0, 5, 10, 20, 40, 60, 80};
  long kind = random.between(0, 9);
  if (kind < 4) {
    out += "LAV," + std::to_string(STEPS[random.between(0, 6)]) + ",";
    appendMixNumber(out, random, 0, 359);
    out += ',';
    appendMixNumber(out, random, -89, 89);
    out += ',';
    appendMarkedNumber(out, random, 1, 900);
  } else if (kind < 6) {
    out += "SUS,0,";
    appendMarkedNumber(out, random, 1, 5000);
  } else if (kind < 8) {
    out += "ANI,0";
    for (int i = 0; i < 9; ++i) {
      out += ',';
      appendMarkedNumber(out, random, -90, 360);
    }
  } else {
    out += "DIR,";
    appendMixNumber(out, random, 0, 359);
    out += ',';
    appendMixNumber(out, random, -89, 89);
    out += ',';
    appendMixNumber(out, random, 0, 15);
    out += ",PCA 10-60";
  }
  line(out);
}

// A site of the mix, from its SIT record to its MED record.
void writeMixCollectionSite(std::string& out, Random& random, int site,
                            int& block, int& sample) {
  writeMixSite(out, random, site);
  const long blocks = random.between(0, 99) < 55 ? 1 : 2;
  const long samples = random.between(0, 4) < 4 ? 2 : 3;
  for (long b = 0; b < blocks; ++b, ++block) {
    writeOrientation(out, random, block);
    for (long s = b; s < samples; s += blocks) {
      writeSampleRecord(out, random, sample++, appendMixNumber);
      const long measurements = random.between(1, 4);
      for (long m = 0; m < measurements; ++m) writeMixMeasurement(out, random);
    }
  }
  writeMean(out, random, site, blocks, appendMixNumber);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string profile = argc == 5 ? argv[4] : "lab";
  if ((argc != 4 && argc != 5) || (profile != "lab" && profile != "mix")) {
    std::fprintf(stderr,
                 "usage: generate_data MEGABYTES SEED OUTPUT [lab|mix]\n");
    return 2;
  }
  std::uint64_t target = std::strtoull(argv[1], nullptr, 10) << 20;
  Random random(std::strtoull(argv[2], nullptr, 10));
  std::FILE* file = std::fopen(argv[3], "wb");
  if (file == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  std::string out = "COL,BR1,1,Colecao de teste gerada";
  line(out);
  std::uint64_t written = 0;
  int site = 1;
  int block = 1;
  int sample = 1;
  while (written + out.size() < target) {
    if (profile == "mix") {
      writeMixCollectionSite(out, random, site, block, sample);
    } else {
      writeSite(out, random, site);
      long blocks = random.between(3, 6);
      for (long b = 0; b < blocks; ++b, ++block) {
        writeOrientation(out, random, block);
        long samples = random.between(1, 3);
        for (long s = 0; s < samples; ++s) writeSample(out, random, sample++);
      }
      writeMean(out, random, site, blocks, appendNumber);
    }
    ++site;
    if (out.size() > (1 << 20)) {
      std::fwrite(out.data(), 1, out.size(), file);
      written += out.size();
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}
