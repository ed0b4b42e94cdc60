#!/usr/bin/env bash
# Retakes the README's screenshots: starts build/vannoque under Xvfb, imports the sample record
# through the open dialog, computes the time history and the spectrum with the window's defaults,
# and saves both pages to docs/, the spectrum page on both period axes, and the acceleration
# spectrum through its "Save image…" entry; then imports the AT2 sample and rests the pointer on
# a chart; then shows charts out of date after an import, the window grown, and a German locale.
# The settings live in a temporary folder, so the program starts on the linear axis.
# Needs xvfb, xdotool and imagemagick (scripts/run installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/vannoque"
[ -x "$program" ] || { echo "build the program first (scripts/run or scripts/test)" >&2; exit 1; }
mkdir -p "$root/docs"
settings="$(mktemp -d)"
trap 'rm -rf "$settings"' EXIT
export ROOT="$root" PROGRAM="$program" XDG_CONFIG_HOME="$settings"
xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  shot() { import -window root -crop 831x621+0+0 "$ROOT/docs/$1"; }
  "$PROGRAM" 2>/dev/null &
  app=$!
  sleep 2
  shot window-at-start.png
  xdotool mousemove 122 292 click 1; sleep 1.5             # Button2, the record import
  xdotool type --delay 10 "$ROOT/examples/sample_record.txt"; sleep 0.3
  xdotool key Return; sleep 1.5
  xdotool key Return; sleep 1                              # its unit: mm/s², as offered
  # Xvfb has no window manager: the first click after the dialog only gives the window focus.
  xdotool mousemove 203 292 click 1; sleep 1
  xdotool mousemove 203 292 click 1; sleep 1.5             # Button1, the time history
  shot time-history-page.png
  xdotool mousemove 180 472 click 1; sleep 2               # Button4, the spectrum
  shot spectrum-page.png
  xdotool mousemove 681 45 click 1; sleep 1.5              # CheckBox1, the log period axis
  shot spectrum-page-log.png
  xdotool mousemove 500 170 click 3; sleep 1               # the chart menu of Image4
  xdotool mousemove 560 200 click 1; sleep 1.5             # Save image…
  rm -f "$ROOT/docs/saved-chart.png"
  xdotool type --delay 10 "$ROOT/docs/saved-chart.png"; sleep 0.3
  xdotool key Return; sleep 1.5
  xdotool mousemove 681 45 click 1; sleep 1                # back to the linear axis
  kill $app
  wait $app 2>/dev/null || true

  # An AT2 record sets the time step and the step count; the pointer rests on the displacement.
  "$PROGRAM" 2>/dev/null &
  app=$!
  sleep 2
  xdotool mousemove 122 292 click 1; sleep 1.5             # Button2, the record import
  xdotool type --delay 10 "$ROOT/examples/sample_record.AT2"; sleep 0.3
  xdotool key Return; sleep 1.5
  xdotool mousemove 203 292 click 1; sleep 1
  xdotool mousemove 203 292 click 1; sleep 1.5             # Button1, the time history
  xdotool mousemove 420 300; sleep 0.3
  xdotool mousemove 424 302; sleep 2                       # rest on Image2 for the tooltip
  shot tooltip-after-at2.png
  kill $app
  wait $app 2>/dev/null || true

  import_file() {                         # through Button2 and its dialog; $2: answer a question
    xdotool mousemove 122 292 click 1; sleep 1.5
    xdotool type --delay 10 "$1"; sleep 0.3
    xdotool key Return; sleep 1.5
    if [ -n "${2:-}" ]; then xdotool key Return; sleep 1; fi
    xdotool mousemove 203 292 click 1; sleep 0.5           # the focus back on the window
  }
  # Both pages computed for the text record, then the AT2 record imported: the charts are out of
  # date. Computed again, then the window grown.
  "$PROGRAM" 2>/dev/null &
  app=$!
  sleep 2
  import_file "$ROOT/examples/sample_record.txt" units
  xdotool mousemove 203 292 click 1; sleep 1.5             # Button1, the time history
  xdotool mousemove 180 472 click 1; sleep 2               # Button4, the spectrum
  import_file "$ROOT/examples/sample_record.AT2"
  xdotool mousemove 280 18 click 1; sleep 1                # the time-history page
  shot stale-after-import.png
  xdotool mousemove 203 292 click 1; sleep 1.5             # Button1 again
  for w in $(xdotool search --onlyvisible --name Vannoque); do xdotool windowsize $w 1270 1000; done
  sleep 1.5
  import -window root -crop 1270x1000+0+0 "$ROOT/docs/window-grown.png"
  kill $app
  wait $app 2>/dev/null || true

  # Under a German locale (Qt reads LC_ALL itself; no C library locale is needed): the AT2
  # record, whose numbers always use the point, and every number in the window with the comma.
  LC_ALL=de_DE.UTF-8 "$PROGRAM" 2>/dev/null &
  app=$!
  sleep 2
  import_file "$ROOT/examples/sample_record.AT2"
  xdotool mousemove 203 292 click 1; sleep 1.5             # Button1, the time history
  xdotool mousemove 180 472 click 1; sleep 2               # Button4, the spectrum
  shot german-locale.png
  kill $app
  wait $app 2>/dev/null || true

  # The import questions: the unit of a plain record, and the channel of a file of several (a
  # CSMIP/DMG V2 file from ../shared/records/formats, when it is there).
  "$PROGRAM" 2>/dev/null &
  app=$!
  sleep 2
  xdotool mousemove 122 292 click 1; sleep 1.5
  xdotool type --delay 10 "$ROOT/examples/sample_record.txt"; sleep 0.3
  xdotool key Return; sleep 1.5
  shot import-units.png
  xdotool key Return; sleep 1
  dmg="$ROOT/../shared/records/formats/CE58667.V2"
  if [ -f "$dmg" ]; then
    xdotool mousemove 203 292 click 1; sleep 0.5
    xdotool mousemove 122 292 click 1; sleep 1.5
    xdotool type --delay 10 "$dmg"; sleep 0.3
    xdotool key Return; sleep 2
    shot import-channel.png
    xdotool key Return; sleep 1.5
    xdotool mousemove 203 292 click 1; sleep 0.5
    xdotool mousemove 203 292 click 1; sleep 1.5           # Button1, the time history
    shot import-record-line.png
  fi
  kill $app
'
echo "screenshots written to $root/docs"
