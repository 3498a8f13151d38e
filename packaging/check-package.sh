#!/usr/bin/env bash
# Builds the Debian package from a configured build folder and checks it as a site would install
# it: lintian without errors or warnings, the files and manual pages in place after unpacking
# into an empty root, the menu entry and the AppStream metadata valid, the service's unit valid
# with its settings file a conffile that sets nothing, the install script making the service's
# user once and the shared folders, the site's hub as a second service beside the station's, and
# the unpacked program answering --version and making its
# database in a data folder on its first start.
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
for file in usr/bin/corvalo usr/bin/corvalo-report usr/bin/corvalo-central usr/bin/corvalo-receiver-sim \
    usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/icons/hicolor/48x48/apps/$app.png \
    usr/share/doc/corvalo/copyright usr/share/doc/corvalo/changelog.gz \
    usr/share/man/man1/corvalo.1.gz usr/share/man/man1/corvalo-report.1.gz usr/share/man/man1/corvalo-central.1.gz \
    usr/share/man/man1/corvalo-receiver-sim.1.gz etc/corvalo/Corvalo/Corvalo.conf; do
    [ -e "$root/$file" ] || { echo "missing from the package: /$file" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/$app.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
dpkg-deb -e "$deb" "$work/control"
grep -q '^Depends:.*libqt6core6' "$work/control/control"

# The services: where systemd looks for a package's units, valid (verify only warns, so any
# word from it fails the check; its manual page is looked up in the package), running the
# station without a desktop, and the site's hub, as the package's user, with the settings file
# the package ships.
mkdir "$work/unit"
unit_of() {
    local folder
    for folder in lib/systemd/system usr/lib/systemd/system; do
        [ ! -e "$root/$folder/$1" ] || { echo "$root/$folder/$1"; return; }
    done
    echo "missing from the package: $1" >&2
    exit 1
}
check_unit() {
    local name=$1 unit verified line
    shift
    unit=$(unit_of "$name")
    sed "s|/usr/bin/corvalo|$root/usr/bin/corvalo|" "$unit" >"$work/unit/$name"
    verified=$(MANPATH=$root/usr/share/man systemd-analyze verify "$work/unit/$name" 2>&1) &&
        [ -z "$verified" ] || { echo "systemd-analyze verify $name: $verified" >&2; exit 1; }
    for line in 'Type=notify' 'WatchdogSec=30' 'User=corvalo' 'ProtectSystem=strict' \
        'Environment=XDG_CONFIG_HOME=/etc/corvalo' 'WantedBy=multi-user.target' "$@"; do
        grep -qx "$line" "$unit" || { echo "$name lacks $line" >&2; exit 1; }
    done
}
check_unit corvalo.service 'ExecStart=/usr/bin/corvalo --headless' 'Group=dialout' \
    'ReadWritePaths=/var/lib/corvalo'
check_unit corvalo-hub.service 'ExecStart=/usr/bin/corvalo --hub'
# The hub writes nowhere.
! grep -q '^ReadWritePaths=' "$(unit_of corvalo-hub.service)" ||
    { echo "corvalo-hub.service may write files" >&2; exit 1; }
grep -qx /etc/corvalo/Corvalo/Corvalo.conf "$work/control/conffiles" ||
    { echo "the service's settings file is not a conffile" >&2; exit 1; }
# Settings are read with QSettings, for which only ; starts a comment (# would start a key).
if grep -Evn '^[[:space:]]*(;.*|\[[A-Za-z]+\])?$' "$root/etc/corvalo/Corvalo/Corvalo.conf"; then
    echo "the shipped service settings set the lines above" >&2
    exit 1
fi

# The package's script makes the service's user once, the Backup folder as shared as the data
# folder, and opens one an earlier version made for its first user only (here in a stand-in for
# /var/lib/corvalo, with the commands that change the system's users and services noting their
# calls instead).
shared=$work/shared
mkdir -m 2775 "$shared"
sed "s|/var/lib/corvalo|$shared|" "$work/control/postinst" >"$work/postinst"
stubs=$work/stubs
mkdir "$stubs"
printf '#!/bin/sh\n[ "$1 $2" = "passwd corvalo" ] && [ -e "%s/made" ]\n' "$stubs" >"$stubs/getent"
printf '#!/bin/sh\necho "$*" >>"%s/adduser.log"\ntouch "%s/made"\n' "$stubs" "$stubs" >"$stubs/adduser"
for command in deb-systemd-helper deb-systemd-invoke systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/systemd.log"\n' "$command" "$stubs" >"$stubs/$command"
done
chmod +x "$stubs"/*
PATH=$stubs:$PATH sh "$work/postinst" configure
[ "$(stat -c %a "$shared/Backup")" = 2775 ] || { echo "postinst made Backup $(stat -c %a "$shared/Backup")" >&2; exit 1; }
grep -qs -- '--system.*--home '"$shared"' --no-create-home --ingroup dialout.* corvalo$' "$stubs/adduser.log" ||
    { echo "postinst made no user corvalo: $(cat "$stubs/adduser.log" 2>&1)" >&2; exit 1; }
chmod 2755 "$shared/Backup"
PATH=$stubs:$PATH sh "$work/postinst" configure 1.9.0
[ "$(stat -c %a "$shared/Backup")" = 2775 ] || { echo "postinst left Backup $(stat -c %a "$shared/Backup")" >&2; exit 1; }
[ "$(wc -l <"$stubs/adduser.log")" = 1 ] || { echo "postinst made the user corvalo again" >&2; exit 1; }
! grep -q enable "$stubs/systemd.log" || { echo "postinst enabled a service" >&2; exit 1; }
for service in corvalo.service corvalo-hub.service; do
    grep -qx "deb-systemd-helper update-state $service" "$stubs/systemd.log" ||
        { echo "postinst did not note $service" >&2; exit 1; }
done

version=$(dpkg-deb -f "$deb" Version)
answer=$("$root/usr/bin/corvalo" --version)
[ "$answer" = "Corvalo $version" ] || { echo "--version said: $answer" >&2; exit 1; }
# The hub without its connection refuses to start, and says what to set.
if answer=$(XDG_CONFIG_HOME=$work/empty "$root/usr/bin/corvalo" --hub 2>&1); then
    echo "the hub started without a connection" >&2
    exit 1
fi
grep -q 'section \[Hub\]' <<<"$answer" || { echo "the hub said: $answer" >&2; exit 1; }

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
