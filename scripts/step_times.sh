# Sourced by the build and test scripts: how long a step took and the CPU
# time it used.

# CPU seconds (user and system) of everything the sourcing script has waited for.
cpu_seconds() {
  local stat
  read -r -a stat </proc/$$/stat
  echo $(( (stat[13] + stat[14] + stat[15] + stat[16]) / $(getconf CLK_TCK) ))
}
# "<what> took <wall> s (CPU <cpu> s)" since the wall and CPU marks given.
report() {
  echo "$1 took $(( $(date +%s) - $2 )) s (CPU $(( $(cpu_seconds) - $3 )) s)"
}
