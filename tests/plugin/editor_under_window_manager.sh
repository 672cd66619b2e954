#!/bin/sh
# The bundle's editor in sv1host on a virtual X server with a window
# manager (openbox), which hands a new window sizes of its own while it maps
# it and decides what size a window gets when it asks for another.
#
#   editor_under_window_manager.sh SV1HOST BUNDLE openings COUNT
#     COUNT openings, four at a time, each with a fresh HOME: every window
#     comes up at the natural size (1375 x 805), and no opening stores a
#     scale in the user's settings.
#   editor_under_window_manager.sh SV1HOST BUNDLE resizes
#     The Functions menu's size items and drags of the top-left grip, each
#     way: the window gets the size asked for, and its scale is stored.
#
# Exit 77 (skipped) where xvfb-run or openbox is not installed.
set -u
if [ "${SV1_UNDER_WM:-0}" != 1 ]; then
  for tool in xvfb-run openbox; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$tool is not installed: skipping"
      exit 77
    fi
  done
  start=$((100 + $$ % 800))
  SV1_UNDER_WM=1 exec xvfb-run -a -n "$start" -s "-screen 0 1920x1200x24 -nolisten tcp" "$0" "$@"
fi

host=$1 bundle=$2 mode=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/sv1-wm-XXXXXX") || exit 1
openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm=$!
cleanup() { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
tries=0
while [ ! -e "$work/wm-ready" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "openbox did not start:"; cat "$work/openbox.log"
    exit 1
  fi
  sleep 0.05
done

# open HOME [ARGS...]: one opening of the editor with HOME as the user's
# home; prints "STATUS WIDTHxHEIGHT SCALE" (SCALE "none" when none is stored).
open_editor() {
  home=$1
  shift
  mkdir -p "$home"
  HOME="$home" "$host" editor "$bundle" --seconds 1 "$@" >"$home/out" 2>&1
  status=$?
  size=$(sed -n 's/^editor: \([0-9]*x[0-9]*\).*/\1/p' "$home/out")
  scale=$(sed -n 's/.*name="LayoutScale" val="\([^"]*\)".*/\1/p' "$home/Sorvane 1/Sorvane1.props" 2>/dev/null)
  echo "$status ${size:-nosize} ${scale:-none}"
}

failed=0
total=0
expect() {
  total=$((total + 1))
  if [ "$2" != "$3" ]; then
    echo "$1: got '$2', expected '$3'"
    failed=$((failed + 1))
  fi
}

case "$mode" in
openings)
  count=$4
  i=1
  while [ "$i" -le "$count" ]; do
    pids=
    for j in 0 1 2 3; do
      n=$((i + j))
      if [ "$n" -le "$count" ]; then
        open_editor "$work/home-$n" >"$work/result-$n" &
        pids="$pids $!"
      fi
    done
    for pid in $pids; do wait "$pid"; done
    i=$((i + 4))
  done
  i=1
  while [ "$i" -le "$count" ]; do
    expect "opening $i" "$(cat "$work/result-$i")" "0 1375x805 none"
    i=$((i + 1))
  done
  ;;
resizes)
  # Half size: the smallest the window takes; the scale is width / 1375.
  expect "50% from the natural size" "$(open_editor "$work/a" --size-item 50)" "0 687x402 0.4996363520622253"
  # The next opening comes up at that scale, and 100% makes it large again.
  expect "100% from half size" "$(open_editor "$work/a" --size-item 100)" "0 1375x805 1.0"
  expect "75% from the natural size" "$(open_editor "$work/b" --size-item 75)" "0 1031x603 0.7498182058334351"
  # The grip keeps the window's top-left corner: dragged right and down it
  # makes the window smaller, left and up larger; the height follows the
  # width at the natural size's proportions.
  smaller=$(open_editor "$work/c" --grip-drag 375:220)
  expect "grip dragged 375 right" "$(echo "$smaller" | cut -d' ' -f1-2)" "0 1000x585"
  expect "its stored scale" "$(echo "$smaller" | cut -d' ' -f3)" "0.7272727489471436"
  larger=$(open_editor "$work/d" --grip-drag -125:-73)
  expect "grip dragged 125 left" "$(echo "$larger" | cut -d' ' -f1-2)" "0 1500x878"
  expect "its stored scale" "$(echo "$larger" | cut -d' ' -f3)" "1.090909123420715"
  ;;
*)
  echo "unknown mode '$mode'"
  exit 2
  ;;
esac

echo "sizes as expected: $((total - failed)) of $total"
[ "$failed" -eq 0 ]
