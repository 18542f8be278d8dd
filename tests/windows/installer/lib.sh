# Shared by the installer checks of tests/windows/installer (sourced, not run): a scratch folder,
# a wine prefix of its own with a persistent wineserver and windows on an Xvfb display with
# openbox, the ok/FAILED reporting, and reading wine's registry and processes. Everything started
# here is stopped at exit, by PID; every wait is bounded.
# The sourcing script sets suite (the prefix of its lines) before sourcing.

work=$(mktemp -d "${TMPDIR:-/tmp}/vexo-windows-$suite.XXXXXX")
export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# The Windows libraries that scripts/package-windows builds against stay in the user's cache:
# under the scratch home below they would be built again, for minutes, by every check.
export VEXO_WINDOWS_DEPS_CACHE=${VEXO_WINDOWS_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vexo-windows-deps}
# No Mono or Gecko offers, and no menu entries written into the (scratch) home for the shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
# The installers then speak English, whose texts the checks read.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE WAYLAND_DISPLAY
mkdir -p "$HOME"
pids=()
wineserver_started=false
cleanup() {
  local pid
  if $wineserver_started; then timeout 30 wineserver -k >/dev/null 2>&1; fi
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

failures=0
check() {
  local name=$1; shift
  if "$@" >"$work/out" 2>&1; then
    echo "$suite: ok: $name"
  else
    echo "$suite: FAILED: $name"; sed 's/^/  /' "$work/out"; failures=$((failures + 1))
  fi
}
note() { echo "$suite: $*"; }
die() { echo "$suite: $*" >&2; exit 1; }
finish() {
  if ((failures)); then
    echo "$suite: $failures check(s) failed"
    exit 1
  fi
  echo "$suite: every check passed"
}
wait_until() {
  local tenths=$1; shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}
run_wine() { timeout 180 wine "$@"; }
project_version() {
  sed -n 's/^project([^)]*VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt"
}

# The display with its window manager, then the prefix (wine takes its desktop's size from the
# display it first meets) and its persistent wineserver.
start_wine() {
  local display_fd
  exec {display_fd}>"$work/display"
  Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  exec {display_fd}>&-
  wait_until 300 test -s "$work/display" || { cat "$work/xvfb.log" >&2; die "Xvfb did not start"; }
  export DISPLAY=":$(head -n 1 "$work/display")"
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  mkdir -p "$WINEPREFIX"
  wineserver -p || die "wineserver did not start"
  wineserver_started=true
  timeout 300 wineboot -i >"$work/wineboot.log" 2>&1 ||
    { cat "$work/wineboot.log" >&2; die "the wine prefix could not be made"; }
  use_cjk_font
}

# Wine has none of the Chinese fonts that Windows' dialogs fall back to, so its message boxes
# draw boxes for Chinese text: those fonts are replaced by Debian's Noto Sans CJK
# (fonts-noto-cjk), so that the screenshots show what Windows shows.
use_cjk_font() {
  local font
  for font in SimSun NSimSun SimHei "Microsoft YaHei" "Microsoft YaHei UI" "MS Song" 宋体 新宋体 微软雅黑; do
    run_wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" /d "Noto Sans CJK SC" /f \
      >/dev/null 2>&1 || die "the CJK font replacement could not be written"
  done
}

# with_screenshots NAME COMMAND...: runs COMMAND (the installer driver) with
# VEXO_DRIVER_PAUSE_DIR set when VEXO_INSTALLER_SCREENSHOTS names a folder: at each step the
# driver pauses at, the screen is saved there as NAME-STEP.png. Without it, COMMAND just runs.
with_screenshots() {
  local name=$1; shift
  [[ -n ${VEXO_INSTALLER_SCREENSHOTS:-} ]] || { "$@"; return; }
  local pause=$work/pause-$name status watcher
  rm -rf "$pause"
  mkdir -p "$pause" "$VEXO_INSTALLER_SCREENSHOTS"
  (
    for _ in $(seq 3000); do
      for ready in "$pause"/*.ready; do
        [[ -e $ready && ! -e ${ready%.ready}.go ]] || continue
        sleep 0.5 # drawn
        import -window root "$VEXO_INSTALLER_SCREENSHOTS/$name-$(basename "${ready%.ready}").png"
        touch "${ready%.ready}.go"
      done
      sleep 0.1
    done
  ) &
  watcher=$!
  VEXO_DRIVER_PAUSE_DIR=$(winepath -w "$pause" 2>/dev/null | tr -d '\r') "$@"
  status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  return $status
}

# Windows' own names of the folders, and where they are here.
windows_folder() { run_wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# Lines "name<TAB>type<TAB>data" of a registry key; fails when the key is missing.
registry_values() {
  local out
  out=$(run_wine reg query "$1" 2>/dev/null) || return 1
  tr -d '\r' <<<"$out" | sed -n 's/^    \([^ ]*\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p'
}
# Command lines of the processes that run in the prefix, one a line: wine shows a Windows
# program's command line as its process's, and the Unix programs wine starts (the browser) carry
# the prefix in their environment too.
prefix_processes() {
  local process
  for process in /proc/[0-9]*; do
    # Processes of other users, or gone meanwhile, cannot be read: they are not the prefix's.
    { tr '\0' '\n' <"$process/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    { tr '\0' ' ' <"$process/cmdline"; } 2>/dev/null && echo
  done
}
# Every Windows program started in the prefix has ended; wine's own services (system32) stay as
# long as the wineserver does.
no_program_runs() {
  local command
  while IFS= read -r command; do
    [[ $command =~ ^[A-Za-z]:\\ && ${command,,} != c:\\windows\\system32\\* ]] &&
      { echo "still running: $command"; return 1; }
  done < <(prefix_processes)
  return 0
}
# The NSIS uninstaller hands over to a copy of itself in the temporary folder; run as Windows
# runs the entry's QuietUninstallString (a quoted path and its arguments), the copy is waited for.
run_quiet_uninstall_string() {
  local quiet=$1 program arguments
  [[ $quiet =~ ^\"([^\"]+)\"\ ?(.*)$ ]] || { echo "QuietUninstallString is '$quiet'"; return 1; }
  program=${BASH_REMATCH[1]}
  read -r -a arguments <<<"${BASH_REMATCH[2]}"
  run_wine "$program" "${arguments[@]}" || return 1
  wait_until 1200 no_program_runs || { echo "the uninstaller was still running after 120 s"; return 1; }
}
# "target<TAB>…", "working_dir<TAB>…", "icon<TAB>…", "app_id<TAB>…" of a shortcut.
read_shortcut() { /usr/bin/python3 "$root/tests/windows/installer/read_shortcut.py" "$1"; }

# The WebView2 runtime's registration as Microsoft's installer writes it: "pv" under the EdgeUpdate
# client, for all users (the 32-bit view) or for one user.
webview2_machine_key='HKLM\SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
webview2_user_key='HKCU\Software\Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'
# set_registry STATE: none, or WHERE:VERSION with WHERE hklm or hkcu.
set_registry() {
  run_wine reg delete "$webview2_machine_key" /f >/dev/null 2>&1
  run_wine reg delete "$webview2_user_key" /f >/dev/null 2>&1
  [[ $1 == none ]] && return 0
  local key=$webview2_machine_key
  [[ ${1%%:*} == hkcu ]] && key=$webview2_user_key
  run_wine reg add "$key" /v pv /t REG_SZ /d "${1#*:}" /f >/dev/null 2>&1
}
# The pv values now, as hklm:VERSION and hkcu:VERSION joined by commas, or none.
registry_state() {
  local found=() value
  value=$(registry_values "$webview2_machine_key" | awk -F'\t' '$1 == "pv" {print $3}')
  [[ -n $value ]] && found+=("hklm:$value")
  value=$(registry_values "$webview2_user_key" | awk -F'\t' '$1 == "pv" {print $3}')
  [[ -n $value ]] && found+=("hkcu:$value")
  ((${#found[@]})) || found=(none)
  (IFS=,; echo "${found[*]}")
}
# A port on which nothing listens: one the kernel just handed out and took back.
closed_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A throwaway certificate authority and a code-signing certificate issued by it, in DIR:
# ca.pem, and signing.p12 (key and certificate) whose password is $2.
make_throwaway_certificates() {
  local dir=$1 password=$2
  mkdir -p "$dir"
  printf '%s\n' '[leaf]' 'basicConstraints=critical,CA:FALSE' 'keyUsage=critical,digitalSignature' \
    'extendedKeyUsage=codeSigning' 'subjectKeyIdentifier=hash' 'authorityKeyIdentifier=keyid' \
    >"$dir/leaf.cnf"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 2 \
    -subj "/CN=Kelvaro test CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null &&
    openssl req -newkey rsa:2048 -nodes -keyout "$dir/signing.key" -out "$dir/signing.csr" \
      -subj "/CN=Traskel/O=Traskel" 2>/dev/null &&
    openssl x509 -req -in "$dir/signing.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
      -CAcreateserial -days 2 -extfile "$dir/leaf.cnf" -extensions leaf \
      -out "$dir/signing.pem" 2>/dev/null &&
    openssl pkcs12 -export -inkey "$dir/signing.key" -in "$dir/signing.pem" \
      -certfile "$dir/ca.pem" -passout "file:"<(printf '%s' "$password") -out "$dir/signing.p12"
}
# The file carries an Authenticode signature that chains to the throwaway CA in DIR.
signature_verifies() {
  osslsigncode verify -CAfile "$2/ca.pem" -in "$1" 2>&1 | tail -n 3
  [[ ${PIPESTATUS[0]} -eq 0 ]]
}
