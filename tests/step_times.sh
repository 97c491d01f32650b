# Sourced by the test command and the hostile checks. step_done NAME prints,
# on standard error, the time of the step just done: elapsed, and the
# processor time of the commands that the sourcing shell ran meanwhile
# (which another load on the machine changes less), with the elapsed time
# since the sourcing. `times` runs in the shell itself (a command
# substitution would count a fresh process's children), so its lines go
# through the file step_times_file, which the sourcing script names.
#   step_times_label  what the lines start with (the script's name)
#   step_times_file   a file that the script may overwrite
step_times_started=$SECONDS
step_times_step_started=$SECONDS
step_times_cpu=0
step_done() {
  local cpu
  times >"$step_times_file"
  cpu=$(awk 'NR == 2 { gsub(/[ms]/, " "); print int($1 * 60 + $2 + $3 * 60 + $4) }' "$step_times_file")
  printf '%s: %s: %d s, %d s of processor time (%d s in all)\n' "$step_times_label" "$1" \
    $((SECONDS - step_times_step_started)) $((cpu - step_times_cpu)) \
    $((SECONDS - step_times_started)) >&2
  step_times_step_started=$SECONDS step_times_cpu=$cpu
}
