// The answer to --help and -h, in English like the failure messages; the
// listing's own labels are quoted as the listing writes them.
#include "driver/help.h"

namespace tervix {
namespace {

// The text behind the raw string's first line end.
constexpr std::string_view HELP_TEXT = R"help(
tervix - list the data file of a palaeomagnetic collection

Usage: tervix PRN|OUTPUT-FILE [OPTION-WORD]... DATA-FILE
       tervix --help | -h | --version | -V

tervix reads DATA-FILE, a text file of tagged records, from its first record
to its last, and writes one listing line for each record of the kinds that
the option words name: to OUTPUT-FILE, which is created or emptied, or to the
printer through lp when the output is PRN. The collection line ("COLECAO") is
written in every run. With no arguments tervix writes its usage line.

Option words, in any letter case and any order:
  SIT  sites: the "SIT" line of each SIT record
  BLO  oriented blocks: the "BLO" line of each BLO and BPB record
  CIL  drilled cylinders: the "CIL" line of each CIL and BPC record
  MED  site mean directions: the "MEDIA" line of each MED record
  POL  virtual geomagnetic poles: the "POLO" line of each MED record
  AMO  samples: the line of each AMO record; with BLO only block samples,
       with CIL only cylinder samples
  MRN  natural remanence: the "MRN" line of each LAV record of step zero
  SUS  susceptibility: the "SUSCEP" line of each SUS record of step zero
  ANI  anisotropy: the "ANISO" line of each ANI record of step zero
  DIR  sample directions: the "DIR" line of each DIR record

Rules that surprise:
  Output first, data file last: tervix dados.dat x.lst overwrites dados.dat.
  Keep data files read-only (chmod a-w dados.dat): then that slip fails.
  An option word counts anywhere, inside names too: amostras.lst turns on AMO.
  A word between the two names that is no option word is ignored silently.
  Only blanks separate words; a tab is part of a word.
  Data file lines end in CR LF; a file whose lines end in LF alone is misread.
  The listing's lines end in CR LF too.
  A failure writes its message on the standard output and exits with status 1.

Exit status: 0 after a complete run, the usage line, --help and --version;
1 after any failure.

Environment: TERVIX_JOBS=N lists a large data file on N threads (by default
on every processor tervix may use); TERVIX_JOBS=1 lists on one. The listing,
the messages and the exit status are the same either way.

Read more: man tervix (the records, the listing, every failure message).
tervix-check DATA-FILE shows, line and column, where a data file would not be
listed as meant; tervix-plot draws a data file's directions, demagnetisation
diagrams and poles.
)help";

}  // namespace

// The raw string begins with a line end, and dropping that one byte makes the text start with
// "tervix - ". The view points into a constant, so it stays valid for the whole run and the caller
// frees nothing. Edits to the text must keep what help_test.cc looks for: each option word of the
// usage line on a line of its own, with two blanks before it and two behind; printable ASCII in
// lines of at most 79 characters; and TERVIX in capitals only within TERVIX_JOBS.
std::string_view helpText() { return HELP_TEXT.substr(1); }

}  // namespace tervix
