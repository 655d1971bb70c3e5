// The names of the fields, by the failure site that reads them.
#include "check/field_names.h"

#include "base/failure_sites.h"

namespace tervix {
namespace {

// Turns a failure site into the words that name what is read or computed there. fieldName looks
// the site up in one constant table of sites and names, then falls back on the site's segment, and
// last on a general word, so no site is left without a name. Nothing here changes at run time: no
// call depends on an earlier one, and the names stay valid for the whole run.
struct SiteName {
  FailureSite site;
  // A view, not a copy: the text must outlive each use of fieldName's result, as the string
  // literals below do. A name built at run time would leave callers with a view of freed memory.
  std::string_view name;
};

// Of two entries for the same site the first would win and the second never be seen. Names may
// repeat, so a name does not lead back to one site: five ORIENTATION entries read "azimuth", and
// LAV_STEP and LAV_STEP_VALUE both read "step". A site left out is no error; it gets one of
// fieldName's two fallback words.
constexpr SiteName FIELD_NAMES[] = {
    {sites::RECORD_TAG, "tag"},
    {sites::FOREIGN_RECORD_LINE, "rest of the line"},
    {sites::COLLECTION_CODE, "collection code"},
    {sites::COLLECTION_NUMBER, "collection number"},
    {sites::COLLECTION_TITLE, "title"},
    {sites::SAMPLE_ID, "sample identifier"},
    {sites::SAMPLE_NUMBER, "first number"},
    {sites::SAMPLE_TEMPLATE_VALUE, "second number"},
    {sites::SAMPLE_SUS_TEXT, "SUS text"},
    {sites::SAMPLE_MAG_TEXT, "MAG text"},
    {sites::SAMPLE_MAG_FIRST, "first MAG number"},
    {sites::SAMPLE_MAG_SECOND, "second MAG number"},
    {sites::SAMPLE_ANI_TEXT, "ANI text"},
    {sites::SAMPLE_ANI_FIRST, "first ANI number"},
    {sites::SAMPLE_ANI_SECOND, "second ANI number"},
    {sites::SITE_NUMBER, "site number"},
    {sites::SITE_TRIPLE_FIRST, "first of the three site numbers"},
    {sites::SITE_TRIPLE_SECOND, "second of the three site numbers"},
    {sites::SITE_TRIPLE_THIRD, "third of the three site numbers"},
    {sites::SITE_LATITUDE_DEGREES, "latitude degrees"},
    {sites::SITE_LATITUDE_MINUTES, "latitude minutes"},
    {sites::SITE_LATITUDE_SECONDS, "latitude seconds"},
    {sites::SITE_LATITUDE, "latitude"},
    {sites::SITE_LONGITUDE_DEGREES, "longitude degrees"},
    {sites::SITE_LONGITUDE_MINUTES, "longitude minutes"},
    {sites::SITE_LONGITUDE_SECONDS, "longitude seconds"},
    {sites::SITE_LONGITUDE, "longitude"},
    {sites::SITE_CURRENT_FIRST, "first ATUAL number"},
    {sites::SITE_CURRENT_SECOND, "second ATUAL number"},
    {sites::SITE_DIPOLE_INCLINATION, "dipole inclination"},
    {sites::ORIENTATION_BLOCK_ID, "block identifier"},
    {sites::ORIENTATION_UNUSED_FIRST, "first number"},
    {sites::ORIENTATION_HOUR, "hour"},
    {sites::ORIENTATION_MINUTE, "minute"},
    {sites::ORIENTATION_UNUSED_SECOND, "fourth number"},
    {sites::ORIENTATION_READING_TIME, "reading time"},
    {sites::ORIENTATION_SUN, "sun compass reading"},
    {sites::ORIENTATION_MAGNETIC, "magnetic compass reading"},
    {sites::ORIENTATION_ANGLE, "orientation angle"},
    {sites::ORIENTATION_AGREED_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_SUN_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_MAGNETIC_AZIMUTH, "azimuth"},
    {sites::MEAN_DECLINATION, "declination"},
    {sites::MEAN_INCLINATION, "inclination"},
    {sites::MEAN_MAD, "MAD"},
    {sites::MEAN_TEXT, "text"},
    {sites::LAV_STEP, "step"},
    {sites::LAV_DECLINATION, "declination"},
    {sites::LAV_INCLINATION, "inclination"},
    {sites::LAV_INTENSITY, "intensity"},
    {sites::LAV_STEP_VALUE, "step"},
    {sites::SUS_STEP, "step"},
    {sites::SUS_SUSCEPTIBILITY, "susceptibility"},
    {sites::SUS_STEP_VALUE, "step"},
    {sites::ANI_STEP, "step"},
    {sites::ANI_MAXIMUM_FIRST, "first number of the maximum axis"},
    {sites::ANI_MAXIMUM_SECOND, "second number of the maximum axis"},
    {sites::ANI_MAXIMUM_THIRD, "third number of the maximum axis"},
    {sites::ANI_INTERMEDIATE_FIRST, "first number of the intermediate axis"},
    {sites::ANI_INTERMEDIATE_SECOND, "second number of the intermediate axis"},
    {sites::ANI_INTERMEDIATE_THIRD, "third number of the intermediate axis"},
    {sites::ANI_MINIMUM_FIRST, "first number of the minimum axis"},
    {sites::ANI_MINIMUM_SECOND, "second number of the minimum axis"},
    {sites::ANI_MINIMUM_THIRD, "third number of the minimum axis"},
    {sites::ANI_STEP_VALUE, "step"},
    {sites::DIR_DECLINATION, "declination"},
    {sites::DIR_INCLINATION, "inclination"},
    {sites::DIR_MAD, "MAD"},
    {sites::DIR_TEXT, "text"},
    {sites::SAMPLE_BLOCK_NUMBER, "block number"},
    {sites::LAV_BLOCK_NUMBER, "block number"},
    {sites::SUS_BLOCK_NUMBER, "block number"},
    {sites::ANI_BLOCK_NUMBER, "block number"},
    {sites::DIR_BLOCK_NUMBER, "block number"},
    {sites::SITE_CURRENT_FIRST_ROUNDED, "first ATUAL number"},
    {sites::SITE_CURRENT_SECOND_ROUNDED, "second ATUAL number"},
    {sites::ORIENTATION_FIRST_SHIFTED_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_SECOND_SHIFTED_AZIMUTH, "azimuth"},
    {sites::ORIENTATION_FIRST_ROUNDED_ANGLE, "orientation angle"},
    {sites::ORIENTATION_SECOND_ROUNDED_ANGLE, "orientation angle"},
    {sites::ORIENTATION_LISTED_MAGNETIC, "magnetic compass reading"},
    {sites::ORIENTATION_LISTED_SUN, "sun compass reading"},
    {sites::ORIENTATION_LISTED_MINUTE, "minute"},
};

}  // namespace

// The pole is computed in many steps; a stop in any of them is the pole's.
std::string_view fieldName(FailureSite site) {
  // The table is searched before the segment is tested, so an entry for a single site of the
  // pole's segment would take precedence over "pole".
  for (const SiteName& entry : FIELD_NAMES) {
    if (entry.site == site) return entry.name;
  }
  // The segment alone is compared, with POLE_PHI standing for all the sites that share it, so a
  // further step in that segment needs no entry in the table.
  if (site.segment == sites::POLE_PHI.segment) return "pole";
  // Reached by a site that is neither in the table nor in the pole's segment.
  return "value";
}

}  // namespace tervix
