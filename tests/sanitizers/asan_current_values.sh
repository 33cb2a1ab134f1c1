# Sourced by the checks of tests/sanitizers: reads what AddressSanitizer's help=1 printed
# as the program started.

# Fills the associative array named $1 with each option's current value, from the help
# output on standard input: each option is a line "<tab>name" followed by its description,
# which ends in "(Current Value: value)".
read_asan_current_values() {
  local -n values=$1
  local line option=
  while IFS= read -r line; do
    if [[ $line =~ ^$'\t'([a-z0-9_]+)$ ]]; then
      option=${BASH_REMATCH[1]}
    elif [[ -n $option && $line =~ \(Current\ Value:\ (.*)\)$ ]]; then
      values[$option]=${BASH_REMATCH[1]}
      option=
    fi
  done
}
