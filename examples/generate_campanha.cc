// Writes campanha.dat, a collection made to be plotted, from a stated
// physical model and a fixed seed, so that running it again gives the same
// bytes:
//
// - Six lava sites of one flow sequence near 29.7 S, 53.8 W. Each site has
//   a characteristic direction near the axial dipole (tan I = 2 tan lat),
//   drawn from a Fisher distribution of k = 60 about it (secular variation);
//   site 3 is reversed, site 4 is scattered
//   (its samples were struck by lightning or moved: Fisher k = 6 instead of
//   about 150 about the site direction).
// - Every sample carries that characteristic remanence, which decays to the
//   origin under alternating fields as 1 / (1 + (B / B_c)^3) with B_c near
//   35 mT, plus a soft viscous overprint along the present field (D 345.4,
//   I -36.2) of 30 to 80 percent of it, removed by the first steps as
//   exp(-(B / B_o)^2) with B_o near 6 mT; each measured vector gets
//   isotropic Gaussian noise of 0.4 percent of the characteristic intensity.
// - Steps NRM, 2.5, 5, 7.5, 10, 12.5, 15, 20, 25, 30, 40, 50, 60, 70, 80 mT;
//   each sample is measured on the first 10 to 15 of them.
// - The DIR record of a sample is its characteristic direction as a line
//   fit finds it: the model direction off by about 1.5 degrees. The MED
//   record of a site is the Fisher mean of its DIR records, except at site
//   5, whose stored mean was worked out in the field from its first five
//   samples only.
//
// Usage: generate_campanha > examples/campanha.dat
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr long double PI_L = std::numbers::pi_v<long double>;
constexpr long double RAD = PI_L / 180.0L;

// splitmix64: small, and the same on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // In (0, 1).
  long double uniform() {
    return (static_cast<long double>(next() >> 11) + 0.5L) /
           9007199254740992.0L;
  }
  long double between(long double low, long double high) {
    return low + (high - low) * uniform();
  }
  int integer(int low, int high) {
    return low + static_cast<int>(next() %
                                  static_cast<std::uint64_t>(high - low + 1));
  }
  long double gaussian() {
    long double u = uniform();
    long double v = uniform();
    return std::sqrt(-2.0L * std::log(u)) * std::cos(2.0L * PI_L * v);
  }

 private:
  std::uint64_t state_;
};

struct Vec {
  long double x = 0, y = 0, z = 0;  // north, east, down
};

Vec unit(long double dec, long double inc) {
  return {std::cos(inc * RAD) * std::cos(dec * RAD),
          std::cos(inc * RAD) * std::sin(dec * RAD), std::sin(inc * RAD)};
}

void toDirection(Vec v, long double& dec, long double& inc) {
  dec = std::atan2(v.y, v.x) / RAD;
  if (dec < 0) dec += 360.0L;
  inc = std::atan2(v.z, std::hypot(v.x, v.y)) / RAD;
}

// A direction drawn from the Fisher distribution of precision k about
// (dec, inc).
void fisherDraw(Random& random, long double k, long double dec, long double inc,
                long double& outDec, long double& outInc) {
  long double u = random.uniform();
  long double w = 1.0L + std::log(u + (1.0L - u) * std::exp(-2.0L * k)) / k;
  long double theta = std::acos(w < -1.0L ? -1.0L : w);
  long double phi = random.between(0.0L, 2.0L * PI_L);
  Vec c = unit(dec, inc);
  Vec a = unit(dec, inc - 90.0L);
  Vec b{c.y * a.z - c.z * a.y, c.z * a.x - c.x * a.z, c.x * a.y - c.y * a.x};
  long double s = std::sin(theta);
  Vec v{w * c.x + s * (std::cos(phi) * a.x + std::sin(phi) * b.x),
        w * c.y + s * (std::cos(phi) * a.y + std::sin(phi) * b.y),
        w * c.z + s * (std::cos(phi) * a.z + std::sin(phi) * b.z)};
  toDirection(v, outDec, outInc);
}

std::string fixed(long double value, int digits) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                    std::chars_format::fixed, digits);
  std::string text(buffer, end);
  if (text == "-0.0" || text == "-0.00" || text == "-0.0000") text.erase(0, 1);
  return text;
}

struct Site {
  int number;
  long double latitude;  // decimal degrees
  long double longitude;
  int samples;
  bool reversed;
  long double k;
  int storedFrom;  // samples the stored mean was worked out from; 0: all
};

// Degrees, minutes and seconds of a signed angle, the sign on the degrees.
std::string dms(long double value) {
  long double a = std::fabs(value);
  int degrees = static_cast<int>(a);
  long double rest = (a - degrees) * 60.0L;
  int minutes = static_cast<int>(rest);
  long double seconds = (rest - minutes) * 60.0L;
  return (value < 0 ? "-" : "") + std::to_string(degrees) + "," +
         std::to_string(minutes) + "," + fixed(seconds, 1);
}

struct Mean {
  long double dec, inc, alpha95, k;
};

Mean fisherMean(const std::vector<std::pair<long double, long double>>& d) {
  Vec sum;
  for (auto [dec, inc] : d) {
    Vec u = unit(dec, inc);
    sum.x += u.x;
    sum.y += u.y;
    sum.z += u.z;
  }
  Mean mean{};
  toDirection(sum, mean.dec, mean.inc);
  long double n = static_cast<long double>(d.size());
  long double r = std::sqrt(sum.x * sum.x + sum.y * sum.y + sum.z * sum.z);
  mean.k = (n - 1.0L) / (n - r);
  long double c =
      1.0L - (n - r) / r * (std::pow(20.0L, 1.0L / (n - 1.0L)) - 1.0L);
  mean.alpha95 = std::acos(c < -1.0L ? -1.0L : c) / RAD;
  return mean;
}

}  // namespace

int main() {
  Random random(20250317);
  const long double STEPS[] = {0,  2.5L, 5,  7.5L, 10, 12.5L, 15, 20,
                               25, 30,   40, 50,   60, 70,    80};
  const char* STEP_TEXTS[] = {"NRM",  "2.5", "5",  "7.5", "10",
                              "12.5", "15",  "20", "25",  "30",
                              "40",   "50",  "60", "70",  "80"};
  const long double PRESENT_DEC = 345.4L, PRESENT_INC = -36.2L;
  const std::vector<Site> SITES = {
      {1, -29.6583L, -53.7917L, 10, false, 150.0L, 0},
      {2, -29.6861L, -53.8083L, 9, false, 180.0L, 0},
      {3, -29.7025L, -53.8260L, 11, true, 140.0L, 0},
      {4, -29.7142L, -53.8431L, 8, false, 6.0L, 0},
      {5, -29.7308L, -53.8567L, 12, false, 160.0L, 5},
      {6, -29.7475L, -53.8719L, 10, false, 130.0L, 0},
  };
  std::string out;
  auto line = [&](const std::string& text) { out += text + "\r\n"; };
  line("COL,CP,6,Derrames da Serra Geral - campanha de desmagnetizacao 2025");
  for (const Site& site : SITES) {
    long double dipole = std::atan(2.0L * std::tan(site.latitude * RAD)) / RAD;
    // Secular variation turns each site's field from the dipole's.
    long double siteDec, siteInc;
    fisherDraw(random, 60.0L, 0.0L, dipole, siteDec, siteInc);
    if (site.reversed) {
      siteDec = std::fmod(siteDec + 180.0L, 360.0L);
      siteInc = -siteInc;
    }
    int blocks = (site.samples + 2) / 3;
    line("SIT," + std::to_string(site.number) + "," + std::to_string(blocks) +
         "," + std::to_string(site.samples) + "," +
         std::to_string(random.integer(90, 160)) + "," + dms(site.latitude) +
         "," + dms(site.longitude) + ",-14.6,-36.2");
    std::vector<std::pair<long double, long double>> directions;
    int sample = 0;
    for (int block = 1; block <= blocks; ++block) {
      // Blocks and drilled cores alternate; every fourth with its plate
      // (BPB, BPC).
      bool cylinder = block % 2 == 0;
      std::string tag = cylinder ? (block % 4 == 0 ? "BPC" : "CIL")
                                 : (block % 4 == 3 ? "BPB" : "BLO");
      std::string id =
          std::to_string(site.number * 10 + block) + (cylinder ? "A" : "");
      long double magnetic = random.between(0.0L, 360.0L);
      long double sun =
          std::fmod(magnetic + random.between(-3.0L, 3.0L) + 360.0L, 360.0L);
      int hour = random.integer(9, 15);
      if (hour == 12) hour = 13;
      line(tag + "," + id + ",1," + std::to_string(hour) + "," +
           std::to_string(random.integer(0, 59)) + ",0," + fixed(sun, 1) + "," +
           fixed(magnetic, 1) + "," + fixed(random.between(15.0L, 70.0L), 1));
      int inBlock = block < blocks ? 3 : site.samples - 3 * (blocks - 1);
      for (int s = 1; s <= inBlock; ++s, ++sample) {
        long double susceptibility = random.between(8.0L, 40.0L);
        bool anisotropy = s == 1;
        line("AMO," + std::to_string(s) + "," +
             fixed(random.between(2.0L, 2.5L), 1) + "," +
             fixed(random.between(9.0L, 12.0L), 2) + ",KLY3,JR6," +
             std::to_string(random.integer(8, 15)) + "," +
             std::to_string(random.integer(2, 5)) + "," +
             (anisotropy ? "AMS,15,3" : "XXX,0,0"));
        long double dec, inc;
        fisherDraw(random, site.k, siteDec, siteInc, dec, inc);
        long double chrm =
            std::exp(random.between(std::log(0.8L), std::log(4.5L)));
        long double overprint = chrm * random.between(0.3L, 0.8L);
        long double coercivity = random.between(28.0L, 42.0L);
        long double soft = random.between(4.5L, 7.5L);
        Vec c = unit(dec, inc);
        Vec o = unit(PRESENT_DEC, PRESENT_INC);
        int steps = random.integer(10, 15);
        for (int i = 0; i < steps; ++i) {
          long double b = STEPS[i];
          long double fc = 1.0L / (1.0L + std::pow(b / coercivity, 3.0L));
          long double fo = std::exp(-(b / soft) * (b / soft));
          long double noise = 0.004L * chrm;
          Vec m{chrm * fc * c.x + overprint * fo * o.x +
                    noise * random.gaussian(),
                chrm * fc * c.y + overprint * fo * o.y +
                    noise * random.gaussian(),
                chrm * fc * c.z + overprint * fo * o.z +
                    noise * random.gaussian()};
          long double md, mi;
          toDirection(m, md, mi);
          long double j = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
          line(std::string("LAV,") + STEP_TEXTS[i] + "," + fixed(md, 1) + "," +
               fixed(mi, 1) + "," + fixed(j, 4));
        }
        line("SUS,0," + fixed(susceptibility, 2));
        if (anisotropy) {
          long double kmax = random.between(1.005L, 1.03L);
          long double kmin = random.between(0.97L, 0.995L);
          line("ANI,0," + fixed(random.between(0.0L, 360.0L), 1) + "," +
               fixed(random.between(0.0L, 15.0L), 1) + "," + fixed(kmax, 4) +
               "," + fixed(random.between(0.0L, 360.0L), 1) + "," +
               fixed(random.between(0.0L, 15.0L), 1) + ",1.0000," +
               fixed(random.between(0.0L, 360.0L), 1) + "," +
               fixed(random.between(75.0L, 90.0L), 1) + "," + fixed(kmin, 4));
        }
        long double fitDec, fitInc;
        fisherDraw(random, 2900.0L, dec, inc, fitDec, fitInc);
        directions.push_back({fitDec, fitInc});
        line("DIR," + fixed(fitDec, 1) + "," + fixed(fitInc, 1) + "," +
             fixed(random.between(0.8L, 3.5L), 1) + ",PCA 15-" +
             STEP_TEXTS[steps - 1] + " mT");
      }
    }
    std::vector<std::pair<long double, long double>> stored = directions;
    if (site.storedFrom > 0)
      stored.resize(static_cast<std::size_t>(site.storedFrom));
    Mean mean = fisherMean(stored);
    line("MED," + fixed(mean.dec, 1) + "," + fixed(mean.inc, 1) + "," +
         fixed(mean.alpha95, 1) + ",\"N=" + std::to_string(stored.size()) +
         ", k=" + std::to_string(static_cast<int>(std::nearbyint(mean.k))) +
         "\"");
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
