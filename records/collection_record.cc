// Collection records: the collection code every sample label begins with,
// and the collection line, which needs no option word.
#include "listing/listing_writer.h"
#include "listing/text_pieces.h"
#include "records/listers.h"
#include "records/record_source.h"

namespace tervix {

template <bool TRACED>
CollectionRecord readCollectionRecord(BasicRecordSource<TRACED>& source) {
  CollectionRecord record;
  source.context().collectionCode.assign(source.text(sites::COLLECTION_CODE));
  record.number = source.number(sites::COLLECTION_NUMBER);
  record.title.assign(source.text(sites::COLLECTION_TITLE));
  return record;
}

void writeCollectionRecord(ListingRun& run, const CollectionRecord& record) {
  // The collection line needs no option word.
  ListingWriter& out = run.writer;
  out.writeText(QUOTE);
  out.writeText("COLECAO");
  out.writeText(QUOTE_BLANK_QUOTE);
  out.writeText(run.context.collectionCode);
  out.writeText(QUOTE_BLANK_QUOTE);
  out.writeText(record.title);
  out.writeText(QUOTE);
  out.endLine();
}

template CollectionRecord readCollectionRecord(RecordSource& source);
template CollectionRecord readCollectionRecord(TracedRecordSource& source);

}  // namespace tervix
