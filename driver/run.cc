// Start-up: the command tail, the two files, the record loop, the end.
#include "driver/run.h"

#include <cstdlib>
#include <optional>

#include "datafile/field_reader.h"
#include "driver/command_line.h"
#include "driver/help.h"
#include "driver/parallel_run.h"
#include "driver/program_stop.h"
#include "driver/record_loop.h"
#include "driver/run_memory.h"
#include "listing/listing_writer.h"
#include "platform/platform.h"
#include "records/listers.h"

namespace tervix {
namespace {

FileHandle openDataFile(Platform& platform, std::string_view name) {
  if (std::optional<FailureKind> fault = fileNameFault(name)) {
    stopWithFailure(*fault, sites::OPEN_DATA_FILE);
  }
  OpenResult opened = platform.openForReading(systemFileName(name));
  if (opened.failure) stopWithFailure(*opened.failure, sites::OPEN_DATA_FILE);
  return opened.handle;
}

FileHandle openOutput(Platform& platform, std::string_view name,
                      FileHandle dataFile) {
  if (std::optional<FailureKind> fault = fileNameFault(name)) {
    stopWithFailure(*fault, sites::OPEN_OUTPUT);
  }
  OpenResult opened = namesPrinter(name) ? platform.openPrinter()
                                         : platform.openForWriting(
                                               systemFileName(name), dataFile);
  if (opened.failure) stopWithFailure(*opened.failure, sites::OPEN_OUTPUT);
  return opened.handle;
}

}  // namespace

void runProgram(Platform& platform, std::string_view commandTail) {
  ProgramStop stopBeforeFiles(platform);
  // Alone, --help or --version would be a file name without a blank, which
  // fails; they are the conventional questions, so they get their answers.
  if (isUsageRequest(commandTail)) {
    platform.writeConsole(USAGE_LINE);
    platform.writeConsole("\r\n");
    platform.endProgram(0);
  }
  if (commandTail == "--help" || commandTail == "-h") {
    platform.writeConsole(helpText());
    platform.endProgram(0);
  }
  if (commandTail == "--version" || commandTail == "-V") {
    platform.writeConsole(VERSION_LINE);
    platform.writeConsole("\r\n");
    platform.endProgram(0);
  }
  CommandLine command = parseCommandTail(commandTail);
  reserveRunMemory();

  // The data file is opened first, so that a data file that cannot be read
  // leaves an existing output as it was.
  FileHandle dataFile = openDataFile(platform, command.dataFileName);
  FieldReader reader(platform, dataFile);
  ProgramStop stopWithData(platform, &reader);

  FileHandle output = openOutput(platform, command.outputName, dataFile);
  ListingWriter writer(platform, output,
                       namesPrinter(command.outputName) ? OutputKind::PRINTER
                                                        : OutputKind::FILE);
  ProgramStop stopWithBoth(platform, &reader, &writer);
  // A signal that ends the run first closes the listing, so that the lines
  // collected in its block are not lost.
  platform.setSignalCompletion([&writer] { writer.close(); });

  ListingContext context;
  OptionSet options(command.commandText);
  ListingRun run{reader, writer, context, options};
  // The printer is passed every byte as it is listed; a file may be listed
  // on several threads.
  if (namesPrinter(command.outputName) ||
      !listRecordsInParallel(run, platform, dataFile, parallelPlan(platform))) {
    listRecords(run);
  }

  // The data file is closed first; a failure while the listing is closed
  // is reported as any other, and closes what is still open.
  reader.close();
  writer.close();
  platform.endProgram(0);
  std::abort();  // endProgram does not return
}

}  // namespace tervix
