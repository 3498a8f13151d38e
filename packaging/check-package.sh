#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it as a site would install
# it: lintian without errors or warnings, the files and manual pages in place after unpacking
# into an empty root, the menu entry and the AppStream metadata valid, and the unpacked program
# answering --version and making its database in a data folder on its first start.
# Usage: check-package.sh BUILD [KEEP]: with KEEP, the checked package is left in that folder.
set -euo pipefail

build=$(cd "$1" && pwd)
keep=${2:-}
work=$(mktemp -d)
station=
cleanup() {
    [ -z "$station" ] || kill "$station" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
echo "Built $(basename "$deb")"

lintian --fail-on error,warning "$deb"

root=$work/root
dpkg-deb -x "$deb" "$root"
app=org.corvalo.Corvalo
for file in usr/bin/corvalo usr/bin/corvalo-report usr/bin/corvalo-receiver-sim \
    usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/48x48/apps/$app.png \
    usr/share/doc/corvalo/copyright usr/share/doc/corvalo/changelog.gz \
    usr/share/man/man1/corvalo.1.gz usr/share/man/man1/corvalo-report.1.gz \
    usr/share/man/man1/corvalo-receiver-sim.1.gz; do
    [ -e "$root/$file" ] || { echo "missing from the package: /$file" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
dpkg-deb -e "$deb" "$work/control"
grep -q '^Depends:.*libqt6core6' "$work/control/control"

# The package's script makes the Backup folder as shared as the data folder, and opens one an
# earlier version made for its first user only (here in a stand-in for /var/lib/corvalo).
shared=$work/shared
mkdir -m 2775 "$shared"
sed "s|/var/lib/corvalo|$shared|" "$work/control/postinst" >"$work/postinst"
sh "$work/postinst" configure
[ "$(stat -c %a "$shared/Backup")" = 2775 ] || { echo "postinst made Backup $(stat -c %a "$shared/Backup")" >&2; exit 1; }
chmod 2755 "$shared/Backup"
sh "$work/postinst" configure
[ "$(stat -c %a "$shared/Backup")" = 2775 ] || { echo "postinst left Backup $(stat -c %a "$shared/Backup")" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
answer=$("$root/usr/bin/corvalo" --version)
[ "$answer" = "Corvalo $version" ] || { echo "--version said: $answer" >&2; exit 1; }

# First start with a data folder of its own: the folder and its database appear.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run QT_QPA_PLATFORM=offscreen CANBERRA_DRIVER=null
mkdir -m 700 "$work/run"
data=$work/var/lib/corvalo
"$root/usr/bin/corvalo" --database "$data" &
station=$!
for _ in $(seq 120); do
    [ "$(sqlite3 "file:$data/Corvalo.mdb?mode=ro" "SELECT count(*) FROM AppActivity" 2>/dev/null)" = 1 ] && break
    kill -0 "$station" || { echo "the unpacked program ended early" >&2; exit 1; }
    sleep 0.5
done
[ "$(sqlite3 "file:$data/Corvalo.mdb?mode=ro" "SELECT [Action] FROM AppActivity")" = "Started Corvalo" ] ||
    { echo "no database was made in $data" >&2; exit 1; }
kill -TERM "$station"
wait "$station"
station=
echo "Package checked: $(basename "$deb")"
[ -z "$keep" ] || cp "$deb" "$keep/"
