# Sourced by the packaging checks: check NAME ACTUAL EXPECTED prints PASS or
# FAIL and sets failed=1 on a mismatch; the script ends with `exit $failed`.
failed=0

check() {  # check NAME ACTUAL EXPECTED
    if [[ "$2" == "$3" ]]; then
        echo "PASS $1"
    else
        echo "FAIL $1: got '$2', expected '$3'"
        failed=1
    fi
}
