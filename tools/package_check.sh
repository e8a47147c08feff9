#!/usr/bin/env bash
# Builds the .deb from a configured build tree, installs it with apt-get as a
# user would, and checks the installed programs away from the build tree: the
# version, the desktop entry, the file type, a build of the installed sample,
# and that an ordinary user's window keeps its settings under $XDG_CONFIG_HOME.
# The package is removed at the end, also after a failure. Needs root.
#   tools/package_check.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "package_check: run as root (it installs a package)" >&2; exit 2; }

export DEBIAN_FRONTEND=noninteractive
# The checkers; shared-mime-info also registers the file type on install, and
# xdg-utils asks it what a file is.
needed=()
for p in desktop-file-utils shared-mime-info util-linux xdg-utils; do
  [[ "$(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null)" == *"install ok installed"* ]] || needed+=("$p")
done
if [ ${#needed[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq "${needed[@]}" >/dev/null
fi

work=$(mktemp -d)
chmod 755 "$work"  # the ordinary user below reads the sample from here
viewer_pid=""
cleanup() {
  [ -n "$viewer_pid" ] && kill "$viewer_pid" 2>/dev/null || true
  apt-get remove -y -qq vornel-manager >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && rm -f vornel-manager_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vornel-manager_*.deb)
cp "$deb" "$work/"
apt-get install -y -qq "$work/$(basename "$deb")" >/dev/null
echo "installed $(basename "$deb")"

cd "$work"
[ "$(command -v vornel)" = /usr/bin/vornel ] || { echo "vornel is not /usr/bin/vornel" >&2; exit 1; }
vornel --version
desktop-file-validate /usr/share/applications/vornel-manager.desktop
# Our .project files by their first line; the XML .project files of other
# tools keep their own type.
printf '[Global Settings]\nName=demo\n' >ours.project
printf '<?xml version="1.0" encoding="UTF-8"?>\n<projectDescription>\n<name>x</name>\n</projectDescription>\n' >eclipse.project
for pair in ours.project:application/x-vornel-project eclipse.project:application/xml; do
  type=$(xdg-mime query filetype "${pair%%:*}")
  [ "$type" = "${pair#*:}" ] || { echo "${pair%%:*} is $type, not ${pair#*:}" >&2; exit 1; }
done
# From the package itself: a minimal system may be set to leave man pages out.
# Listed once into a file: grep -q stops reading at the first match, and under
# pipefail the listing's broken pipe would fail the check.
dpkg-deb -c "$deb" >"$work/contents.txt"
for page in vornel vornel-manager; do
  grep -q "/usr/share/man/man1/$page.1" "$work/contents.txt" || { echo "no man page $page.1" >&2; exit 1; }
done

# The installed sample, built where the user may write, from another folder:
# its paths are taken from the project's and the settings file's folders.
cp -r /usr/share/vornel-manager/examples/demo sample
mkdir elsewhere
(cd elsewhere && vornel make "$work/sample/demo.project" --settings "$work/sample/vornel.ini")
vornel inspect sample/demo.process >inspect.txt
# The assembled objects and one made from each C source by the whole chain.
grep -q '^Objects: 4$' inspect.txt || { cat inspect.txt; echo "the sample's process file lacks its objects" >&2; exit 1; }
for object in boot vectors hello util; do
  grep -q "^  [0-9]  [0-9]*  *\"$object\"" inspect.txt || { cat inspect.txt; echo "the sample's process file lacks $object" >&2; exit 1; }
done
echo "sample built: $(wc -c <sample/demo.process) bytes, 4 objects"

# An ordinary user cannot write /usr/bin, so settings live under $XDG_CONFIG_HOME:
# the command line reads the instruction sets from there, and the window makes
# the folder at start-up.
user_home="$work/home"
mkdir -p "$user_home/config/vornel"
cp /usr/share/vornel-manager/examples/demo/*.iset "$user_home/"
printf '[Instruction sets]\r\nSET0=%s\r\nSET1=%s\r\n' "$user_home/core-b.iset" "$user_home/core-a.iset" \
  >"$user_home/config/vornel/VornelManager.ini"
cp sample/demo.project sample/hello.c sample/util.c "$user_home/"
chown -R nobody "$user_home"
# A command, not a function: started in the background, the window is then the
# process that $! names, and the kill below reaches it.
as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$user_home")
(cd "$user_home" && "${as_user[@]}" XDG_CONFIG_HOME="$user_home/config" vornel tree demo.project) >tree.txt
grep -q '"hello.c"  kind 10  tag 1' tree.txt ||
  { cat tree.txt; echo "vornel did not read the settings in \$XDG_CONFIG_HOME" >&2; exit 1; }
# start_window DIR [RUNNER...]: starts the installed window with XDG_CONFIG_HOME=DIR
# (through RUNNER, if given), waits past its start-up, where the settings are read
# and their folder made, and ends it. True when it made DIR.
start_window() {
  local dir=$1
  shift
  "$@" env XDG_CONFIG_HOME="$dir" QT_QPA_PLATFORM=offscreen vornel-manager >/dev/null 2>&1 &
  viewer_pid=$!
  for _ in $(seq 50); do [ -d "$dir" ] && break; sleep 0.1; done
  sleep 0.5
  kill "$viewer_pid"
  wait "$viewer_pid" 2>/dev/null || true
  viewer_pid=""
  [ -d "$dir" ]
}
# The installed sample is never built in place, whoever asks: make says so and
# builds nothing.
if (cd "$user_home" && "${as_user[@]}" vornel make /usr/share/vornel-manager/examples/demo/demo.project \
  --settings /usr/share/vornel-manager/examples/demo/vornel.ini) 2>make-err.txt >/dev/null; then
  echo "vornel make claimed to build the installed sample" >&2
  exit 1
fi
grep -q 'is part of the installed program' make-err.txt ||
  { cat make-err.txt; echo "vornel make did not say the sample's folder cannot be written" >&2; exit 1; }
start_window "$user_home/fresh" "${as_user[@]}" ||
  { echo "the window did not take its settings folder from \$XDG_CONFIG_HOME" >&2; exit 1; }
echo "settings: read from and made in \$XDG_CONFIG_HOME for an ordinary user"

# Root may write /usr/bin, and still the installed programs keep their settings with
# the user: the command line reads them from $XDG_CONFIG_HOME, and the window makes
# its folder there (it writes the file only when closed, which a kill skips).
(cd "$user_home" && XDG_CONFIG_HOME="$user_home/config" vornel tree demo.project) >root-tree.txt
grep -q '"hello.c"  kind 10  tag 1' root-tree.txt ||
  { cat root-tree.txt; echo "vornel run by root did not read the settings in \$XDG_CONFIG_HOME" >&2; exit 1; }
start_window "$work/root-config" || { echo "the window run by root did not use \$XDG_CONFIG_HOME" >&2; exit 1; }
echo "settings: root's command and window keep them in \$XDG_CONFIG_HOME too"

apt-get remove -y -qq vornel-manager >/dev/null
[ ! -e /usr/bin/vornel ] || { echo "removing the package left /usr/bin/vornel" >&2; exit 1; }
echo "package check passed"
