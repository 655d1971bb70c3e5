// The findings that come from the values a record's read part left: ranges,
// the azimuth rule, directions and poles, records before what they need.
#include <cmath>
#include <string>

#include "check/checker_internal.h"
#include "check/field_names.h"

namespace tervix {

// Builds the message in place in the finding that newFinding hands out; when it hands out none, no
// text is made. The message reads: the `what`, its value, the range, then after a colon what
// tervix does with the value.
void Checker::outOfRange(FailureSite site, std::string_view what, float value,
                         std::string_view range, std::string_view consequence) {
  Diagnostic* finding = newFinding(startOf(site), DiagnosticId::OUT_OF_RANGE);
  if (finding == nullptr) return;
  std::string& message = finding->message;
  message += "the ";
  message += what;
  message += ", ";
  appendCompact(message, value);
  message += ", lies outside ";
  message += range;
  message += ": ";
  message += consequence;
}

// Serves seconds as well as minutes, as both share the range. 0 passes and 60 does not. The test
// asks for being inside the range rather than outside it, so a NaN, for which every comparison is
// false, is reported too. `result` is the whole coordinate, shown so that the reader sees the
// effect of the odd part.
void Checker::checkMinutes(FailureSite site, float value,
                           std::string_view coordinate, float result) {
  if (value >= 0.0f && value < 60.0f) return;
  add(startOf(site), DiagnosticId::OUT_OF_RANGE,
      "the " + std::string(fieldName(site)) + ", " + compactText(value) +
          ", are outside 0 to 60: tervix adds them to the degrees as read, "
          "giving the " +
          std::string(coordinate) + " " + compactText(result));
}

// Checks the parts of each coordinate first and then the coordinate as a whole, so one bad field
// can bring two findings: large minutes may also push the latitude beyond 90.
void Checker::checkFields(const std::string&, const SiteRecord& site) {
  checkMinutes(sites::SITE_LATITUDE_MINUTES, site.latitudeMinutes, "latitude",
               site.latitude);
  checkMinutes(sites::SITE_LATITUDE_SECONDS, site.latitudeSeconds, "latitude",
               site.latitude);
  // Judges the finished latitude, though the finding is placed at the degrees field. Exactly 90 or
  // -90 passes.
  if (std::fabs(site.latitude) > 90.0f) {
    outOfRange(sites::SITE_LATITUDE_DEGREES, "latitude", site.latitude,
               "-90 to 90",
               "tervix uses it as read, for the dipole inclination (" +
                   compactText(site.dipoleInclination) +
                   ") and the poles of the MED records after it");
  }
  checkMinutes(sites::SITE_LONGITUDE_MINUTES, site.longitudeMinutes,
               "longitude", site.longitude);
  checkMinutes(sites::SITE_LONGITUDE_SECONDS, site.longitudeSeconds,
               "longitude", site.longitude);
  if (std::fabs(site.longitude) > 360.0f) {
    outOfRange(sites::SITE_LONGITUDE_DEGREES, "longitude", site.longitude,
               "-360 to 360",
               "tervix uses it as read for the poles of the MED records "
               "after it");
  }
  // The present field: a declination either side of north, an inclination.
  if (std::fabs(site.currentFirst) > 360.0f) {
    outOfRange(sites::SITE_CURRENT_FIRST, "present-field declination",
               site.currentFirst, "-360 to 360", "tervix lists it as read");
  }
  if (std::fabs(site.currentSecond) > 90.0f) {
    outOfRange(sites::SITE_CURRENT_SECOND, "present-field inclination",
               site.currentSecond, "-90 to 90", "tervix lists it as read");
  }
  // Set whatever the checks found: a site with odd values is still a site for the MED records
  // after it.
  seenSite_ = true;
}

// The mark is tested first, as 999 would otherwise fail the range. Both 0 and 360 pass, though
// they are the same direction.
void Checker::checkCompassReading(FailureSite site, float value) {
  if (value == ABSENT_READING || (value >= 0.0f && value <= 360.0f)) return;
  add(startOf(site), DiagnosticId::OUT_OF_RANGE,
      "the " + std::string(fieldName(site)) + ", " + compactText(value) +
          ", lies outside 0 to 360 and is not the mark 999 of a reading "
          "not taken: tervix reconciles the azimuth with it as read");
}

// Checks the time, then each compass reading by itself, then how the azimuth was settled between
// the two. The last step takes the rule already stored in the record and does not work it out
// again.
void Checker::checkFields(const std::string&, const OrientationRecord& o) {
  // The hour may have a fraction, so 12.5 passes, but 23.5 is already above the range.
  if (o.readingHour < 0.0f || o.readingHour > 23.0f) {
    outOfRange(sites::ORIENTATION_HOUR, "hour", o.readingHour, "0 to 23",
               "tervix lists it as read and takes " +
                   compactText(o.readingTime) +
                   " hours for the time of the sun reading");
  }
  // The comparison with floor catches fractions within the range, such as 12.5, which the two
  // bounds let through.
  if (o.readingMinute < 0.0f || o.readingMinute > 59.0f ||
      o.readingMinute != std::floor(o.readingMinute)) {
    add(startOf(sites::ORIENTATION_MINUTE), DiagnosticId::OUT_OF_RANGE,
        "the minute, " + compactText(o.readingMinute) +
            ", is not a whole number from 0 to 59: tervix adds it to the "
            "hour as read, giving " +
            compactText(o.readingTime) +
            " hours, and lists only the last two characters of its "
            "number text");
  }
  blockIdLine_ = lineNumber(recordStart_);
  checkCompassReading(sites::ORIENTATION_SUN, o.sunAzimuth);
  checkCompassReading(sites::ORIENTATION_MAGNETIC, o.magneticAzimuth);

  // The findings on the pair of readings all stand at the sun field, even when it is the magnetic
  // reading that is missing.
  std::uint64_t at = startOf(sites::ORIENTATION_SUN);
  // A lambda, so that the text is made only in the branches that use it.
  auto azimuth = [&] { return "azimuth " + compactText(o.azimuth); };
  bool sunTaken = o.sunAzimuth != ABSENT_READING;
  bool magneticTaken = o.magneticAzimuth != ABSENT_READING;
  // Has to come before the tests for one missing reading, which would otherwise report a pair of
  // missing readings as a missing sun reading only.
  if (!sunTaken && !magneticTaken) {
    add(at, DiagnosticId::BOTH_COMPASS_MISSING,
        "both compass readings are 999 (not taken): they differ by 0, so "
        "tervix takes them as agreeing and lists their mean, " +
            azimuth());
  } else if (!sunTaken) {
    add(at, DiagnosticId::COMPASS_MISSING,
        "no sun compass reading (999): tervix takes the magnetic reading, " +
            azimuth());
  } else if (!magneticTaken) {
    add(at, DiagnosticId::COMPASS_MISSING,
        "no magnetic compass reading (999): tervix takes the sun reading, " +
            azimuth());
  } else if (o.rule == AzimuthRule::SUN ||
             o.rule == AzimuthRule::MAGNETIC_NEAR_NOON) {
    // The plain difference, not the shorter way round the circle: 358 and 2 differ by 356, though
    // they are 4 degrees apart across north. That is why the message below has an upper bound of
    // 354 beside the lower one of 6.
    long double difference =
        std::fabs(static_cast<long double>(o.sunAzimuth) -
                  static_cast<long double>(o.magneticAzimuth));
    // The difference is shown to one decimal. Under the default rounding mode a tie goes to the
    // even digit: 12.25 becomes 122.5, then 122, and is shown as 12.2.
    std::string message = "the sun compass reading " +
                          compactText(o.sunAzimuth) + " and the magnetic one " +
                          compactText(o.magneticAzimuth) + " differ by " +
                          compactText(static_cast<float>(
                              std::nearbyint(difference * 10.0L) / 10.0L)) +
                          " degrees, more than 6 and less than 354: ";
    // The enclosing test lets only two rules in, so the other branch is the reading near noon.
    if (o.rule == AzimuthRule::SUN) {
      message += "tervix takes the sun reading, " + azimuth();
    } else {
      message += "the sun reading was taken near noon (" +
                 compactText(o.readingHour) + " h " +
                 compactText(o.readingMinute) +
                 " min), so tervix takes the magnetic reading, " + azimuth();
    }
    add(at, DiagnosticId::COMPASS_DISAGREE, message);
  }
  // Set last and in every case, since the sample records after this one ask only whether an
  // orientation record came before.
  seenOrientation_ = true;
}

// The two angles are judged apart, so a record can get both findings, each at its own field and
// with the same consequence. The bounds themselves pass. A negative declination is reported here,
// unlike the present-field declination of a site, which may run from -360.
void Checker::checkDirection(FailureSite declinationSite, float declination,
                             FailureSite inclinationSite, float inclination,
                             std::string_view consequence) {
  if (declination < 0.0f || declination > 360.0f) {
    outOfRange(declinationSite, "declination", declination, "0 to 360",
               consequence);
  }
  if (std::fabs(inclination) > 90.0f) {
    outOfRange(inclinationSite, "inclination", inclination, "-90 to 90",
               consequence);
  }
}

void Checker::checkFields(const std::string&, const MeanDirectionRecord& mean) {
  // Placed at the start of the record, because what is missing is an earlier record and not one of
  // its fields. The other checks still follow.
  if (!seenSite_) {
    add(recordStart_, DiagnosticId::MEAN_BEFORE_SITE,
        "MED record before any SIT record: tervix computes its pole for "
        "latitude 0 and longitude 0 and lists it with site number 0");
  }
  checkDirection(sites::MEAN_DECLINATION, mean.declination,
                 sites::MEAN_INCLINATION, mean.inclination,
                 "tervix lists it as read and computes the pole with it");
  std::string pole =
      compactText(mean.pole.latitude) + "," + compactText(mean.pole.longitude);
  // Meant for exactly 90 or -90, which both floats hold exactly; 89.9 is not vertical, and
  // anything steeper than 90 was reported by checkDirection. In the dipole formula the tangent of
  // the inclination is twice the cotangent of the distance to the pole, so 90 puts the pole at
  // distance 0 and -90 at 180, whatever the declination.
  if (std::fabs(mean.inclination) == 90.0f) {
    add(startOf(sites::MEAN_INCLINATION), DiagnosticId::VERTICAL_DIRECTION,
        "the inclination " + compactText(mean.inclination) +
            " is vertical: the declination means nothing, and tervix "
            "lists the pole (" +
            pole + "), " +
            (mean.inclination > 0.0f ? "the site itself"
                                     : "the site's antipode"));
  }
  // Judges the pole, not the inclination, so it can join the finding above: a vertical direction
  // at a site of latitude 89.95 gets both.
  if (std::fabs(mean.pole.latitude) >= 89.9f) {
    add(recordStart_, DiagnosticId::POLE_LONGITUDE_MEANINGLESS,
        "the pole (" + pole +
            ") lies within a tenth of a degree of the geographic " +
            (mean.pole.latitude > 0.0f ? "north" : "south") +
            " pole: tervix lists its longitude, " +
            compactText(mean.pole.longitude) + ", which means nothing there");
  }
}

// Checks what a record needs before it: an AMO record needs an orientation record, the others need
// an AMO record as well. It reads the two seen flags and sets neither, so each record that comes
// too early gets its own finding.
void Checker::checkSampleRecord(const std::string& tag, bool isSample) {
  if (isSample) {
    if (!seenOrientation_) {
      add(recordStart_, DiagnosticId::BEFORE_ORIENTATION,
          "AMO record before any orientation record: tervix lists its "
          "sample under block number 0");
    }
    return;
  }
  if (seenOrientation_ && seenSample_) return;
  std::string message = tag + " record before any ";
  // When both are missing, one message names both, so the record gets one finding and not two.
  if (!seenOrientation_ && !seenSample_) {
    message +=
        "orientation record and any AMO record: tervix names its sample "
        "with block number 0 and an empty sample identifier (\"0-\")";
  } else if (!seenOrientation_) {
    message +=
        "orientation record: tervix names its sample with block "
        "number 0";
  } else {
    message +=
        "AMO record: tervix names its sample with an empty sample "
        "identifier";
  }
  add(recordStart_, DiagnosticId::BEFORE_ORIENTATION, message);
}

// The order check runs before seenSample_ is set, and the flag is set even when the sample itself
// came too early; later records then lack only the orientation record.
void Checker::checkFields(const std::string& tag, const SampleRecord&) {
  checkSampleRecord(tag, true);
  // Entry 0 is the count of COL records. The flag keeps this to one finding, since its message
  // already speaks for the samples that follow: three AMO records ahead of any COL record give one
  // finding, not three.
  if (counts_.records[0] == 0 && !collectionMissingReported_) {
    add(recordStart_, DiagnosticId::NO_COLLECTION,
        "AMO record before any COL record: tervix lists its sample, and every "
        "sample after it until a COL record, with an empty collection code");
    collectionMissingReported_ = true;
  }
  seenSample_ = true;
}

void Checker::checkFields(const std::string& tag, const MeasurementRecord& m) {
  checkSampleRecord(tag, false);
  checkDirection(sites::LAV_DECLINATION, m.declination, sites::LAV_INCLINATION,
                 m.inclination, "tervix lists it as read");
}

// No direction is checked here, only the order of the records; the values themselves are not
// looked at.
void Checker::checkFields(const std::string& tag, const SusceptibilityRecord&) {
  checkSampleRecord(tag, false);
}

// Each of the three axes is a declination and an inclination, checked as a pair, so one record can
// bring up to six range findings besides the one on order.
void Checker::checkFields(const std::string& tag, const AnisotropyRecord& a) {
  checkSampleRecord(tag, false);
  checkDirection(sites::ANI_MAXIMUM_FIRST, a.maximum.first,
                 sites::ANI_MAXIMUM_SECOND, a.maximum.second,
                 "tervix lists it as read");
  checkDirection(sites::ANI_INTERMEDIATE_FIRST, a.intermediate.first,
                 sites::ANI_INTERMEDIATE_SECOND, a.intermediate.second,
                 "tervix lists it as read");
  checkDirection(sites::ANI_MINIMUM_FIRST, a.minimum.first,
                 sites::ANI_MINIMUM_SECOND, a.minimum.second,
                 "tervix lists it as read");
}

// Makes the same two checks as for a MeasurementRecord, with the fields of this record as the
// places of the findings.
void Checker::checkFields(const std::string& tag, const DirectionRecord& d) {
  checkSampleRecord(tag, false);
  checkDirection(sites::DIR_DECLINATION, d.declination, sites::DIR_INCLINATION,
                 d.inclination, "tervix lists it as read");
}

}  // namespace tervix
