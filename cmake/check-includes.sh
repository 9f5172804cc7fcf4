#!/usr/bin/env bash
# The compiler launcher of every layer's library: compiles one source, then reads the dependency
# file the compiler wrote and fails when any header the compiler actually opened lies in the
# folder of a layer this one may not use. However an include is spelled ("../x/y.h", <x/y.h>,
# through a macro), it is judged by the file the compiler resolved it to.
#
#   check-includes.sh LAYER ALLOWED SOURCES COMPILER ARGUMENTS...
#
# ALLOWED: the layer and those below it, comma-separated; SOURCES: the folder holding the layers.
set -uo pipefail
layer=$1
allowedList=$2
allowed=",$2,"
sources=$(realpath -m -- "$3")
shift 3

# The dependency file the build asked for; when it asked for none, one of our own.
depfile=""
previous=""
for argument in "$@"; do
  [ "$previous" = "-MF" ] && depfile=$argument
  previous=$argument
done
own=""
if [ -z "$depfile" ]; then
  own=$(mktemp)
  depfile=$own
  set -- "$@" -MD -MF "$own"
fi
"$@" || { status=$?; [ -n "$own" ] && rm -f "$own"; exit $status; }

# "target: first second \" lines, names with blanks escaped as "\ " (none in this tree).
mapfile -t headers < <(sed -e 's/^[^:]*://' -e 's/\\$//' "$depfile" | tr -s ' \t' '\n' | sed '/^$/d')
[ -n "$own" ] && rm -f "$own"
[ ${#headers[@]} -eq 0 ] && exit 0
status=0
while IFS= read -r header; do
  case "$header" in
    "$sources"/*/*) ;;
    *) continue ;;
  esac
  other=${header#"$sources"/}
  other=${other%%/*}
  if [[ "$allowed" != *",$other,"* ]]; then
    echo "layer $layer may include only $allowedList: it reads $header" >&2
    status=1
  fi
done < <(realpath -m -- "${headers[@]}")
exit $status
