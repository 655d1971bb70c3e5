// Where each failure can happen: one segment per part of the program, one
// offset per operation that can fail there. Shown as SSSS:OOOO in the report.
#ifndef TERVIX_BASE_FAILURE_SITES_H_
#define TERVIX_BASE_FAILURE_SITES_H_

namespace tervix::sites {

// Start-up.
constexpr FailureSite OPEN_DATA_FILE{0x1000, 0x0010};
// FailureSite is declared in base/failure.h, which includes this header at its end, once the type
// is complete. Offsets go up by 0x10 within a segment, so this place is reported as 1000:0020.
constexpr FailureSite OPEN_OUTPUT{0x1000, 0x0020};
// The memory a run needs, asked for before the data file is opened.
constexpr FailureSite RUN_MEMORY{0x1000, 0x0030};

// Record loop and collection records.
constexpr FailureSite RECORD_TAG{0x1100, 0x0010};
// The record loop and the collection records share segment 0x1100, so only the offset tells their
// failures apart.
constexpr FailureSite FOREIGN_RECORD_LINE{0x1100, 0x0020};
constexpr FailureSite COLLECTION_CODE{0x1100, 0x0030};
constexpr FailureSite COLLECTION_NUMBER{0x1100, 0x0040};
constexpr FailureSite COLLECTION_TITLE{0x1100, 0x0050};
// The highest offset of this segment: the next free one in step is 0x0070.
constexpr FailureSite RECORD_END_TEST{0x1100, 0x0060};

// Listing writer.
constexpr FailureSite LISTING_WRITE{0x3000, 0x0010};
// Apart from LISTING_WRITE, so that a failure on closing reads 3000:0020 and not 3000:0010.
constexpr FailureSite LISTING_CLOSE{0x3000, 0x0020};
// The printer shares the listing's segment, so its offsets go on from 0x0020; starting again at
// 0x0010 would give it the listing's addresses.
constexpr FailureSite PRINTER_WRITE{0x3000, 0x0030};
constexpr FailureSite PRINTER_CLOSE{0x3000, 0x0040};

// Sample records.
constexpr FailureSite SAMPLE_ID{0x4100, 0x0010};
constexpr FailureSite SAMPLE_NUMBER{0x4100, 0x0020};
constexpr FailureSite SAMPLE_TEMPLATE_VALUE{0x4100, 0x0030};
constexpr FailureSite SAMPLE_SUS_TEXT{0x4100, 0x0040};
// The text and the two values behind it have a place each, so 4100:0050, 4100:0060 and 4100:0070
// tell which of the three failed.
constexpr FailureSite SAMPLE_MAG_TEXT{0x4100, 0x0050};
constexpr FailureSite SAMPLE_MAG_FIRST{0x4100, 0x0060};
constexpr FailureSite SAMPLE_MAG_SECOND{0x4100, 0x0070};
constexpr FailureSite SAMPLE_ANI_TEXT{0x4100, 0x0080};
constexpr FailureSite SAMPLE_ANI_FIRST{0x4100, 0x0090};
// Offsets count in hexadecimal: 0x0090 is followed by 0x00A0, which the report shows as 4100:00A0.
constexpr FailureSite SAMPLE_ANI_SECOND{0x4100, 0x00A0};
constexpr FailureSite SAMPLE_BLOCK_NUMBER{0x4100, 0x00B0};

// Site records.
constexpr FailureSite SITE_NUMBER{0x4200, 0x0010};
// The three numbers have a place each, 0x0020 to 0x0040, so the report tells which of them failed
// and not just that one did.
constexpr FailureSite SITE_TRIPLE_FIRST{0x4200, 0x0020};
constexpr FailureSite SITE_TRIPLE_SECOND{0x4200, 0x0030};
constexpr FailureSite SITE_TRIPLE_THIRD{0x4200, 0x0040};
constexpr FailureSite SITE_LATITUDE_DEGREES{0x4200, 0x0050};
constexpr FailureSite SITE_LATITUDE_MINUTES{0x4200, 0x0060};
constexpr FailureSite SITE_LATITUDE_SECONDS{0x4200, 0x0070};
// A place for the latitude itself beside those of its three parts: 4200:0080 is not a failure of
// the degrees, minutes or seconds at 0x0050 to 0x0070.
constexpr FailureSite SITE_LATITUDE{0x4200, 0x0080};
constexpr FailureSite SITE_LONGITUDE_DEGREES{0x4200, 0x0090};
constexpr FailureSite SITE_LONGITUDE_MINUTES{0x4200, 0x00A0};
constexpr FailureSite SITE_LONGITUDE_SECONDS{0x4200, 0x00B0};
// The same pattern as the latitude, 0x40 further on: 0x0080 there is 0x00C0 here.
constexpr FailureSite SITE_LONGITUDE{0x4200, 0x00C0};
constexpr FailureSite SITE_CURRENT_FIRST{0x4200, 0x00D0};
constexpr FailureSite SITE_CURRENT_SECOND{0x4200, 0x00E0};
constexpr FailureSite SITE_DIPOLE_INCLINATION{0x4200, 0x00F0};
// Apart from SITE_CURRENT_FIRST at 0x00D0, so that a failure on the rounded value has its own
// address. The offset after 0x00F0 is 0x0100; sixteen bits leave room up to 0xFFF0 in this step.
constexpr FailureSite SITE_CURRENT_FIRST_ROUNDED{0x4200, 0x0100};
constexpr FailureSite SITE_CURRENT_SECOND_ROUNDED{0x4200, 0x0110};

// Orientation records.
constexpr FailureSite ORIENTATION_BLOCK_ID{0x4300, 0x0010};
// Numbered like the other fields. The address is part of the report's text, so closing up or
// renumbering the offsets would change what the console shows for the same failure.
constexpr FailureSite ORIENTATION_UNUSED_FIRST{0x4300, 0x0020};
constexpr FailureSite ORIENTATION_HOUR{0x4300, 0x0030};
constexpr FailureSite ORIENTATION_MINUTE{0x4300, 0x0040};
constexpr FailureSite ORIENTATION_UNUSED_SECOND{0x4300, 0x0050};
constexpr FailureSite ORIENTATION_READING_TIME{0x4300, 0x0060};
constexpr FailureSite ORIENTATION_SUN{0x4300, 0x0070};
constexpr FailureSite ORIENTATION_MAGNETIC{0x4300, 0x0080};
constexpr FailureSite ORIENTATION_ANGLE{0x4300, 0x0090};
// The agreed, sun and magnetic azimuths have separate places, 0x00A0 to 0x00C0, and the two
// shifted ones follow, so an address names one azimuth.
constexpr FailureSite ORIENTATION_AGREED_AZIMUTH{0x4300, 0x00A0};
constexpr FailureSite ORIENTATION_SUN_AZIMUTH{0x4300, 0x00B0};
constexpr FailureSite ORIENTATION_MAGNETIC_AZIMUTH{0x4300, 0x00C0};
constexpr FailureSite ORIENTATION_FIRST_SHIFTED_AZIMUTH{0x4300, 0x00D0};
constexpr FailureSite ORIENTATION_SECOND_SHIFTED_AZIMUTH{0x4300, 0x00E0};
constexpr FailureSite ORIENTATION_FIRST_ROUNDED_ANGLE{0x4300, 0x00F0};
constexpr FailureSite ORIENTATION_SECOND_ROUNDED_ANGLE{0x4300, 0x0100};
// The listed values have places apart from the fields of the same name: magnetic is 0x0080 above
// and 0x0110 here, sun 0x0070 and 0x0120, minute 0x0040 and 0x0130.
constexpr FailureSite ORIENTATION_LISTED_MAGNETIC{0x4300, 0x0110};
constexpr FailureSite ORIENTATION_LISTED_SUN{0x4300, 0x0120};
constexpr FailureSite ORIENTATION_LISTED_MINUTE{0x4300, 0x0130};

// Mean direction records and their poles.
constexpr FailureSite MEAN_DECLINATION{0x4400, 0x0010};
constexpr FailureSite MEAN_INCLINATION{0x4400, 0x0020};
constexpr FailureSite MEAN_MAD{0x4400, 0x0030};
constexpr FailureSite MEAN_TEXT{0x4400, 0x0040};
// The poles go on in the segment of the mean records, behind MEAN_TEXT at 0x0040. The stop tests
// write this same pair, 4400:0050, out by hand.
constexpr FailureSite POLE_PHI{0x4400, 0x0050};
constexpr FailureSite POLE_LAMBDA{0x4400, 0x0060};
// Each named value of the pole has its own place, so an overflow reported at 4400:0070 belongs to
// X and one at 4400:00E0 to X2.
constexpr FailureSite POLE_X{0x4400, 0x0070};
constexpr FailureSite POLE_Y{0x4400, 0x0080};
constexpr FailureSite POLE_Z{0x4400, 0x0090};
constexpr FailureSite POLE_THETA{0x4400, 0x00A0};
constexpr FailureSite POLE_PSI{0x4400, 0x00B0};
constexpr FailureSite POLE_Y1{0x4400, 0x00C0};
constexpr FailureSite POLE_Z1{0x4400, 0x00D0};
constexpr FailureSite POLE_X2{0x4400, 0x00E0};
constexpr FailureSite POLE_Y2{0x4400, 0x00F0};
constexpr FailureSite POLE_H{0x4400, 0x0100};
constexpr FailureSite POLE_A{0x4400, 0x0110};
constexpr FailureSite POLE_BETA{0x4400, 0x0120};
constexpr FailureSite POLE_LONGITUDE{0x4400, 0x0130};
// The values in tenths are told apart from POLE_LONGITUDE at 0x0130, so a failure there is not
// taken for one here.
constexpr FailureSite POLE_LATITUDE_TENTHS{0x4400, 0x0140};
constexpr FailureSite POLE_LONGITUDE_TENTHS{0x4400, 0x0150};

// Step-zero records.
constexpr FailureSite LAV_STEP{0x4500, 0x0010};
constexpr FailureSite LAV_DECLINATION{0x4500, 0x0020};
constexpr FailureSite LAV_INCLINATION{0x4500, 0x0030};
constexpr FailureSite LAV_INTENSITY{0x4500, 0x0040};
// Apart from LAV_STEP at 0x0010: the two places for the step do not share an address.
constexpr FailureSite LAV_STEP_VALUE{0x4500, 0x0050};
constexpr FailureSite LAV_BLOCK_NUMBER{0x4500, 0x0060};
// LAV, SUS and ANI records share segment 0x4500, so the offsets run on from one kind to the next.
// Were each kind to start at 0x0010, LAV_STEP and SUS_STEP would be the same site and the
// uniqueness test would fail.
constexpr FailureSite SUS_STEP{0x4500, 0x0070};
constexpr FailureSite SUS_SUSCEPTIBILITY{0x4500, 0x0080};
constexpr FailureSite SUS_STEP_VALUE{0x4500, 0x0090};
constexpr FailureSite SUS_BLOCK_NUMBER{0x4500, 0x00A0};
constexpr FailureSite ANI_STEP{0x4500, 0x00B0};
// Nine places in three groups of three, from 0x00C0 to 0x0140. The groups start 0x30 apart:
// maximum at 0x00C0, intermediate at 0x00F0, minimum at 0x0120.
constexpr FailureSite ANI_MAXIMUM_FIRST{0x4500, 0x00C0};
constexpr FailureSite ANI_MAXIMUM_SECOND{0x4500, 0x00D0};
constexpr FailureSite ANI_MAXIMUM_THIRD{0x4500, 0x00E0};
constexpr FailureSite ANI_INTERMEDIATE_FIRST{0x4500, 0x00F0};
constexpr FailureSite ANI_INTERMEDIATE_SECOND{0x4500, 0x0100};
constexpr FailureSite ANI_INTERMEDIATE_THIRD{0x4500, 0x0110};
constexpr FailureSite ANI_MINIMUM_FIRST{0x4500, 0x0120};
constexpr FailureSite ANI_MINIMUM_SECOND{0x4500, 0x0130};
constexpr FailureSite ANI_MINIMUM_THIRD{0x4500, 0x0140};
constexpr FailureSite ANI_STEP_VALUE{0x4500, 0x0150};
// The highest offset in use in any segment: 0x0160 is the 22nd step of 0x10.
constexpr FailureSite ANI_BLOCK_NUMBER{0x4500, 0x0160};

// Direction records.
constexpr FailureSite DIR_DECLINATION{0x4600, 0x0010};
// MEAN_INCLINATION has the offset 0x0020 too; the segment, 0x4600 against 0x4400, keeps the pairs
// apart. An offset alone does not name a place.
constexpr FailureSite DIR_INCLINATION{0x4600, 0x0020};
constexpr FailureSite DIR_MAD{0x4600, 0x0030};
constexpr FailureSite DIR_TEXT{0x4600, 0x0040};
// A constant added to any group also needs its line in ALL, which is kept by hand: without it the
// code still compiles, but the uniqueness test does not look at the new site.
constexpr FailureSite DIR_BLOCK_NUMBER{0x4600, 0x0050};

// Every site above, so that a test can check they are told apart.
constexpr FailureSite ALL[] = {
    OPEN_DATA_FILE,
    OPEN_OUTPUT,
    RUN_MEMORY,
    RECORD_TAG,
    FOREIGN_RECORD_LINE,
    COLLECTION_CODE,
    COLLECTION_NUMBER,
    COLLECTION_TITLE,
    RECORD_END_TEST,
    LISTING_WRITE,
    LISTING_CLOSE,
    PRINTER_WRITE,
    PRINTER_CLOSE,
    SAMPLE_ID,
    SAMPLE_NUMBER,
    SAMPLE_TEMPLATE_VALUE,
    SAMPLE_SUS_TEXT,
    SAMPLE_MAG_TEXT,
    SAMPLE_MAG_FIRST,
    SAMPLE_MAG_SECOND,
    SAMPLE_ANI_TEXT,
    SAMPLE_ANI_FIRST,
    SAMPLE_ANI_SECOND,
    SAMPLE_BLOCK_NUMBER,
    SITE_NUMBER,
    SITE_TRIPLE_FIRST,
    SITE_TRIPLE_SECOND,
    SITE_TRIPLE_THIRD,
    SITE_LATITUDE_DEGREES,
    SITE_LATITUDE_MINUTES,
    SITE_LATITUDE_SECONDS,
    SITE_LATITUDE,
    SITE_LONGITUDE_DEGREES,
    SITE_LONGITUDE_MINUTES,
    SITE_LONGITUDE_SECONDS,
    SITE_LONGITUDE,
    SITE_CURRENT_FIRST,
    SITE_CURRENT_SECOND,
    SITE_DIPOLE_INCLINATION,
    SITE_CURRENT_FIRST_ROUNDED,
    SITE_CURRENT_SECOND_ROUNDED,
    ORIENTATION_BLOCK_ID,
    ORIENTATION_UNUSED_FIRST,
    ORIENTATION_HOUR,
    ORIENTATION_MINUTE,
    ORIENTATION_UNUSED_SECOND,
    ORIENTATION_READING_TIME,
    ORIENTATION_SUN,
    ORIENTATION_MAGNETIC,
    ORIENTATION_ANGLE,
    ORIENTATION_AGREED_AZIMUTH,
    ORIENTATION_SUN_AZIMUTH,
    ORIENTATION_MAGNETIC_AZIMUTH,
    ORIENTATION_FIRST_SHIFTED_AZIMUTH,
    ORIENTATION_SECOND_SHIFTED_AZIMUTH,
    ORIENTATION_FIRST_ROUNDED_ANGLE,
    ORIENTATION_SECOND_ROUNDED_ANGLE,
    ORIENTATION_LISTED_MAGNETIC,
    ORIENTATION_LISTED_SUN,
    ORIENTATION_LISTED_MINUTE,
    MEAN_DECLINATION,
    MEAN_INCLINATION,
    MEAN_MAD,
    MEAN_TEXT,
    POLE_PHI,
    POLE_LAMBDA,
    POLE_X,
    POLE_Y,
    POLE_Z,
    POLE_THETA,
    POLE_PSI,
    POLE_Y1,
    POLE_Z1,
    POLE_X2,
    POLE_Y2,
    POLE_H,
    POLE_A,
    POLE_BETA,
    POLE_LONGITUDE,
    POLE_LATITUDE_TENTHS,
    POLE_LONGITUDE_TENTHS,
    LAV_STEP,
    LAV_DECLINATION,
    LAV_INCLINATION,
    LAV_INTENSITY,
    LAV_STEP_VALUE,
    LAV_BLOCK_NUMBER,
    SUS_STEP,
    SUS_SUSCEPTIBILITY,
    SUS_STEP_VALUE,
    SUS_BLOCK_NUMBER,
    ANI_STEP,
    ANI_MAXIMUM_FIRST,
    ANI_MAXIMUM_SECOND,
    ANI_MAXIMUM_THIRD,
    ANI_INTERMEDIATE_FIRST,
    ANI_INTERMEDIATE_SECOND,
    ANI_INTERMEDIATE_THIRD,
    ANI_MINIMUM_FIRST,
    ANI_MINIMUM_SECOND,
    ANI_MINIMUM_THIRD,
    ANI_STEP_VALUE,
    ANI_BLOCK_NUMBER,
    DIR_DECLINATION,
    DIR_INCLINATION,
    DIR_MAD,
    DIR_TEXT,
    DIR_BLOCK_NUMBER,
};

}  // namespace tervix::sites

#endif  // TERVIX_BASE_FAILURE_SITES_H_
