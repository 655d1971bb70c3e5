/*
 * Checks how a command tail is split and how file names are judged, on plain strings with no
 * platform or file behind them. Two tables feed loops that call one parser function per row, so a
 * new case is a new row. The tail tests fix the case-folded text, the two names and the usage
 * rule; the name tests fix which fault a name earns, how backslashes are rewritten and what counts
 * as the printer.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace tervix {
namespace {

struct TailCase {
  std::string_view tail;
  std::string_view commandText;
  std::string_view outputName;
  std::string_view dataFileName;
};

// Names keep the case they were typed in; commandText alone is folded. In the third row the outer
// blanks go but the double blank after SIT stays. A single word yields no names at all, not an
// output name.
constexpr TailCase TAILS[] = {
    {"prn sit dados.txt", "PRN SIT DADOS.TXT", "prn", "dados.txt"},
    {"saida.lst    dados.txt", "SAIDA.LST    DADOS.TXT", "saida.lst",
     "dados.txt"},
    {"  Saida.Lst SIT  Dados.Dat  ", "SAIDA.LST SIT  DADOS.DAT", "Saida.Lst",
     "Dados.Dat"},
    {"dados.txt", "DADOS.TXT", "", ""},
    {"saida\tdados", "SAIDA\tDADOS", "", ""},
    {"a\tb c", "A\tB C", "a\tb", "c"},
    // Only a to z change case.
    {"s\xe9 d\xc3\xa1", "S\xe9 D\xc3\xa1", "s\xe9", "d\xc3\xa1"},
};

TEST(CommandLine, CutsTextAndNamesFromTheTail) {
  for (const TailCase& c : TAILS) {
    SCOPED_TRACE(c.tail);
    CommandLine line = parseCommandTail(c.tail);
    EXPECT_EQ(line.commandText, c.commandText);
    EXPECT_EQ(line.outputName, c.outputName);
    EXPECT_EQ(line.dataFileName, c.dataFileName);
  }
}

TEST(CommandLine, UsageOnlyForAnEmptyOrBlankTail) {
  EXPECT_TRUE(isUsageRequest(""));
  EXPECT_TRUE(isUsageRequest("   "));
  // A tab is no blank, so this tail already holds a word.
  EXPECT_FALSE(isUsageRequest("\t"));
  EXPECT_FALSE(isUsageRequest(" x "));
}

struct NameCase {
  std::string_view name;
  std::optional<FailureKind> fault;
};

// A single letter before the only colon reads as a device; a digit there, a second colon or a
// colon at the end makes the name itself bad. The last literal is split because b is a hex digit
// and would otherwise join the \x1f escape.
const NameCase NAMES[] = {
    {"DADOS.DAT", std::nullopt},
    {"dir/sub/dados.dat", std::nullopt},
    {"DADOS\\COL1.DAT", std::nullopt},
    {"", FailureKind::BAD_FILE_NAME_OR_NUMBER},
    {"C:\\DIRETO\\DADOS.DAT", FailureKind::DEVICE_UNAVAILABLE},
    {"c:dados", FailureKind::DEVICE_UNAVAILABLE},
    {"1:dados", FailureKind::BAD_FILE_NAME},
    {"a:b:c", FailureKind::BAD_FILE_NAME},
    {"dados:", FailureKind::BAD_FILE_NAME},
    {"da;dos", FailureKind::BAD_FILE_NAME},
    {"da*dos", FailureKind::BAD_FILE_NAME},
    {"da?dos", FailureKind::BAD_FILE_NAME},
    {"a+b", FailureKind::BAD_FILE_NAME},
    {"a,b", FailureKind::BAD_FILE_NAME},
    {"a\"b", FailureKind::BAD_FILE_NAME},
    {"a<b", FailureKind::BAD_FILE_NAME},
    {"a=b", FailureKind::BAD_FILE_NAME},
    {"a>b", FailureKind::BAD_FILE_NAME},
    {"a[b", FailureKind::BAD_FILE_NAME},
    {"a]b", FailureKind::BAD_FILE_NAME},
    {"a|b", FailureKind::BAD_FILE_NAME},
    {"a\tb", FailureKind::BAD_FILE_NAME},
    {"a\x1f"
     "b",
     FailureKind::BAD_FILE_NAME},
};

TEST(CommandLine, FileNameFaults) {
  for (const NameCase& c : NAMES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fileNameFault(c.name), c.fault);
  }
}

TEST(CommandLine, BackslashSeparatesDirectories) {
  EXPECT_EQ(systemFileName("DADOS\\COL1.DAT"), "DADOS/COL1.DAT");
}

TEST(CommandLine, PrinterInAnyLetterCase) {
  EXPECT_TRUE(namesPrinter("PRN"));
  EXPECT_TRUE(namesPrinter("pRn"));
  EXPECT_FALSE(namesPrinter("PRN.TXT"));
  EXPECT_FALSE(namesPrinter("PR"));
}

}  // namespace
}  // namespace tervix
