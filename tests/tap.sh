# The test-anything lines of the shell tests, sourced by each: pass and fail
# number their checks; a script ends with [ $failures -eq 0 ].
failures=0
count=0
pass() { count=$((count + 1)); echo "ok $count - $1"; }
fail() {
  count=$((count + 1))
  failures=$((failures + 1))
  echo "not ok $count - $1"
}
