// The record loop and the collection record.
#include "driver/record_loop.h"

#include "datafile/field_reader.h"
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/listers.h"

namespace tervix {
namespace {

void listCollectionRecord(ListingRun& run) {
  run.context.collectionCode.assign(
      run.reader.readTextField(sites::COLLECTION_CODE));
  run.reader.readNumberField(sites::COLLECTION_NUMBER);
  std::string_view title = run.reader.readTextField(sites::COLLECTION_TITLE);

  // The collection line needs no option word.
  ListingWriter& out = run.writer;
  out.writeText(QUOTE);
  out.writeText("COLECAO");
  out.writeText(QUOTE_BLANK_QUOTE);
  out.writeText(run.context.collectionCode);
  out.writeText(QUOTE_BLANK_QUOTE);
  out.writeText(title);
  out.writeText(QUOTE);
  out.endLine();
}

}  // namespace

std::string recordTag(std::string_view firstField) {
  std::string tag(firstField.substr(0, 3));
  for (char& c : tag) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return tag;
}

void listRecords(ListingRun& run) {
  while (!run.reader.atEndOfData(sites::RECORD_END_TEST)) {
    std::string tag = recordTag(run.reader.readTextField(sites::RECORD_TAG));
    if (tag == "COL") {
      listCollectionRecord(run);
    } else if (tag == "SIT") {
      listSiteRecord(run);
    } else if (tag == "BLO" || tag == "BPB" || tag == "CIL" || tag == "BPC") {
      listOrientationRecord(run, tag);
    } else if (tag == "MED") {
      listMeanDirectionRecord(run);
    } else if (tag == "AMO") {
      listSampleRecord(run);
    } else if (tag == "LAV") {
      listMeasurementRecord(run);
    } else if (tag == "SUS") {
      listSusceptibilityRecord(run);
    } else if (tag == "ANI") {
      listAnisotropyRecord(run);
    } else if (tag == "DIR") {
      listDirectionRecord(run);
    } else if (!tag.empty()) {
      // A foreign record is dropped to the end of its line; when its tag
      // ended the line, that is the whole next line.
      run.reader.readLine(sites::FOREIGN_RECORD_LINE);
    }
    // An empty tag is dropped: the next field starts a new record.
  }
}

}  // namespace tervix
