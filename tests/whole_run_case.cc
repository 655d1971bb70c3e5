/*
 * Runs one table row in memory and compares the outcome with it; a mismatch does not stop the
 * later checks.
 */
#include "tests/whole_run_case.h"

#include "tests/case_name.h"
#include "tests/run_in_memory.h"

namespace tervix {

void PrintTo(const WholeRunCase& tested, std::ostream* out) {
  printCase(tested, out);
}

void expectWholeRun(const WholeRunCase& tested) {
  RunOutcome outcome = runInMemory(tested.command, tested.data);
  // The row has no status field: an empty expected console implies 0, any report 1.
  EXPECT_EQ(outcome.status, tested.console.empty() ? 0 : 1);
  EXPECT_EQ(visible(outcome.console), visible(tested.console));
  EXPECT_EQ(visible(outcome.listing), visible(tested.listing));
}

}  // namespace tervix
