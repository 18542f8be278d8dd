# Sourced by the build scripts: each step prints one line to standard error and writes everything
# its commands print to one log in the build folder; a failing step shows the end of that log.
#
#   steps_begin NAME LOG       the steps of NAME (the script's name) go to LOG, made afresh
#   step TEXT COMMAND...       runs COMMAND with all of its output in the log
#   step_output TEXT COMMAND...  the same, with COMMAND's standard output also on this one's
#                              (for a path it prints), and in the log

steps_begin() {
  STEPS_NAME=$1
  STEPS_LOG=$2
  mkdir -p "$(dirname "$STEPS_LOG")"
  : >"$STEPS_LOG"
}

steps_say() { echo "$STEPS_NAME: $*" >&2; }

steps_failed() {
  local text=$1 status=$2
  steps_say "$text failed (status $status); the end of $STEPS_LOG:"
  tail -n 30 "$STEPS_LOG" | sed 's/^/  /' >&2
}

# The step's line on standard error, and its heading in the log: the text and the command.
steps_start() {
  steps_say "$1"
  printf '=== %s:' "$1" >>"$STEPS_LOG"
  printf ' %q' "${@:2}" >>"$STEPS_LOG"
  echo >>"$STEPS_LOG"
}

step() {
  local text=$1
  steps_start "$@"
  shift
  local status=0
  "$@" </dev/null >>"$STEPS_LOG" 2>&1 || status=$?
  ((status == 0)) || steps_failed "$text" "$status"
  return "$status"
}

step_output() {
  local text=$1
  steps_start "$@"
  shift
  local status=0 output
  output=$("$@" </dev/null 2>>"$STEPS_LOG") || status=$?
  [[ -z $output ]] || printf '%s\n' "$output" | tee -a "$STEPS_LOG"
  ((status == 0)) || steps_failed "$text" "$status"
  return "$status"
}
