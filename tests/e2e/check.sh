# Sourced by the end-to-end scripts that check several things in one run: `check NAME CONDITION`
# prints PASS or FAIL with the name and counts the failures in `failures`.
failures=0

check() {
  if eval "$2"; then
    echo "PASS $1"
  else
    echo "FAIL $1"
    failures=$((failures + 1))
  fi
}
