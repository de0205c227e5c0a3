#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes of a build: its dependencies are declared, its
# desktop entry, software-centre description and manual pages are valid, its icon comes at every
# size of the icon theme, and the editor and tonewerk-play start from the unpacked files alone.
# The package is never installed on this machine: it is unpacked into a scratch folder.
#   debian_package_test.sh BUILD_FOLDER SONG.mid
set -euo pipefail
build=$1
song=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack could not make the package"; }
package=$(find "$scratch/out" -maxdepth 1 -name 'tonewerk_*.deb')
[ -n "$package" ] || fail "no package in $scratch/out"
root=$scratch/root
dpkg-deb -x "$package" "$root"

depends=$(dpkg-deb -f "$package" Depends)
for needed in libfltk1.3 libfluidsynth librtmidi sf2-soundfont-gm; do
  grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

share=$root/usr/share
desktop-file-validate "$share/applications/tonewerk.desktop" || fail "the desktop entry is not valid"
grep -q '^MimeType=.*audio/midi' "$share/applications/tonewerk.desktop" || fail "the desktop entry opens no MIDI files"
appstreamcli validate --no-net "$share/metainfo/org.tonewerk.tonewerk.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "the metainfo file is not valid"; }
for size in 16 24 32 48 64 128 256; do
  icon=$share/icons/hicolor/${size}x${size}/apps/tonewerk.png
  [ -f "$icon" ] || fail "no ${size}-pixel icon"
  # A PNG's width is the big-endian word at byte 16.
  width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
  [ "$width" -eq "$size" ] || fail "the ${size}-pixel icon is $width pixels wide"
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/tonewerk.svg" || fail "no scalable icon"
for page in tonewerk tonewerk-play; do
  manual=$share/man/man1/$page.1
  [ -f "$manual" ] || [ -f "$manual.gz" ] || fail "no manual page for $page"
  [ -f "$manual.gz" ] && gunzip "$manual.gz"
  warnings=$(groff -man -ww -z "$manual" 2>&1)
  [ -z "$warnings" ] || fail "the manual page of $page has faults: $warnings"
done

# The programs find their data and output modules beside them, wherever the package lies.
export ASAN_OPTIONS=detect_leaks=0 XDG_STATE_HOME=$scratch/state XDG_CONFIG_HOME=$scratch/config
started=$(cd / && xvfb-run -a -s "-screen 0 1280x800x24" "$root/usr/bin/tonewerk" --quit-after-first-paint)
grep -qx "data folder $share/tonewerk" <<<"$started" || fail "the packaged editor did not start with its data: $started"
listed=$("$root/usr/bin/tonewerk-play" --list)
! grep -q "unavailable:" <<<"$listed" || fail "the packaged player lacks an output module: $listed"
"$root/usr/bin/tonewerk-play" --render "$scratch/song.wav" "$song" >/dev/null || fail "the packaged player did not render"
[ -s "$scratch/song.wav" ] || fail "the packaged player wrote no sound"
echo "package $(basename "$package"): dependencies declared, desktop files valid, programs start from it"
