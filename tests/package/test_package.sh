#!/usr/bin/env bash
# The Debian packages as an office installs them. Checks what each package holds (programs, the settings
# files as conffiles under /etc, sounds, desktop integration, documentation) and that its dependencies
# name packages this Debian has; then unpacks them into a throw-away root that a private mount namespace
# lays over /usr and /etc (the machine's own folders are never written), mounts a shared folder where the
# packaged settings file looks for it, and starts the installed programs on a virtual LAN (lanlib.sh) as
# the desktop's autostart entries start them, each as an office user:
#   - the client becomes resident, lists and shows a message addressed to its user, plays the packaged
#     chime (heard on a private sound server), and starts a remotely requested program in the user's home;
#   - the scheduler (when its package is given) announces itself from the scheduler PC.
#
#   scripts/netns-run bash tests/package/test_package.sh PACKAGE.deb...   (scripts/package --test)
# Needs root; exit code 77 means skipped.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)

say() { printf '[package %s] %s\n' "$(date +%T.%3N)" "$*" >&2; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- the packages as files (outside any namespace) -------------------------------------------------

# deps_available DEB: every dependency of DEB is met by a package installed on this machine (the build
# machine has the libraries the programs were linked against, so a name or version shlibdeps got wrong
# shows here).
deps_available() {
    local deb=$1 group alt name op version installed ok
    local -a groups alts
    IFS=',' read -ra groups <<<"$(dpkg-deb --field "$deb" Depends)"
    for group in "${groups[@]}"; do
        ok=0
        IFS='|' read -ra alts <<<"$group"
        for alt in "${alts[@]}"; do
            read -r name op version <<<"$(tr -d '()' <<<"$alt")"
            installed=$(dpkg-query -W -f='${db:Status-Abbrev}${Version}' "$name" 2>/dev/null) || continue
            [[ $installed == ii* ]] || continue
            installed=${installed#ii }
            installed=${installed# }
            if [ -z "$op" ] || dpkg --compare-versions "$installed" "$op" "$version"; then
                ok=1
                break
            fi
        done
        [ "$ok" = 1 ] || fail "$(basename "$deb"): dependency '$group' is not available"
    done
}

# check_package DEB PACKAGE PROGRAM ID: the control fields, the conffiles and the files of one program's
# package.
check_package() {
    local deb=$1 package=$2 program=$3 id=$4
    [ "$(dpkg-deb --field "$deb" Package)" = "$package" ] || fail "$deb is not $package"
    [ "$(dpkg-deb --field "$deb" Section)" = net ] || fail "$package: section $(dpkg-deb --field "$deb" Section)"
    local depends
    depends=$(dpkg-deb --field "$deb" Depends)
    for lib in libc6 libqt6core6 libqt6widgets6 qt6-qpa-plugins; do
        [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
            fail "$package does not depend on $lib: $depends"
    done
    deps_available "$deb"

    local conffiles expected
    conffiles=$(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles | sort)
    expected=$(printf '%s\n' "/etc/tidings/$program.ini" "/etc/xdg/autostart/$id.desktop" | sort)
    [ "$conffiles" = "$expected" ] || fail "$package conffiles: $conffiles"

    local contents path size
    contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $6}')
    for path in "usr/bin/$program" "etc/tidings/$program.ini" "etc/xdg/autostart/$id.desktop" \
        "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
        "usr/share/man/man1/$program.1.gz" "usr/share/doc/$package/copyright" \
        "usr/share/doc/$package/changelog.Debian.gz" "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
        grep -q " \./$path\$" <<<"$contents" || fail "$package lacks /$path"
    done
    for size in 16 22 24 32 48 64 128 256; do
        grep -q " \./usr/share/icons/hicolor/${size}x$size/apps/$id.png\$" <<<"$contents" ||
            fail "$package lacks its ${size}x$size icon"
    done
    grep -q "^-rwxr-xr-x \./usr/bin/$program\$" <<<"$contents" || fail "$package: /usr/bin/$program is not 755"
    # Everything under /usr or /etc, nothing beside the program.
    ! grep -v -e ' \./usr/' -e ' \./etc/' -e ' \./$' <<<"$contents" | grep -q . ||
        fail "$package installs outside /usr and /etc"
    ! grep -q " \./usr/bin/.*\.\(ini\|wav\)\$" <<<"$contents" || fail "$package puts files beside the program"
    say "$package: fields, conffiles and files as expected"
}

if [ -z "${PKG_ROOT:-}" ]; then
    [ "$(id -u)" -eq 0 ] || {
        echo "SKIP: the package test needs root (namespaces, mounts, Unix users)" >&2
        exit 77
    }
    [ $# -gt 0 ] || fail "usage: test_package.sh PACKAGE.deb..."
    client="" scheduler=""
    for deb in "$@"; do
        case $(dpkg-deb --field "$deb" Package) in
        tidings) client=$deb ;;
        tidings-scheduler) scheduler=$deb ;;
        *) fail "$deb is not a Tidings package" ;;
        esac
    done
    [ -n "$client" ] || fail "no tidings package among $*"
    check_package "$client" tidings Tidings org.tidings.Tidings
    dpkg-deb --contents "$client" | grep -q ' \./usr/share/tidings/sounds/Tidings\.wav$' ||
        fail "tidings lacks the default sound"
    if [ -n "$scheduler" ]; then
        check_package "$scheduler" tidings-scheduler TidingsSch org.tidings.TidingsSch
    fi

    root=$(mktemp -d "${TMPDIR:-/tmp}/tidings-package.XXXXXX")
    chmod 755 "$root"
    mkdir "$root/files" "$root/rw"
    for deb in "$@"; do
        dpkg-deb -x "$deb" "$root/files"
    done
    rc=0
    PKG_ROOT=$root PKG_SCHEDULER=${scheduler:+1} unshare --mount --propagation private -- "$BASH" "$0" || rc=$?
    rm -rf "$root"
    exit "$rc"
fi

# ---- the installed programs (in a mount namespace of the test's own; lan_init adds the network) -----

source "$HERE/../lan/lanlib.sh"
source "$HERE/../lan/lan_msg.sh"
export TIDINGS_BIN=$PKG_ROOT/files/usr/bin/Tidings
lan_init "$@"

# The unpacked packages over the machine's /usr and /etc, in this namespace only: /usr read-only, /etc
# with a writable layer in memory (the test's Unix users are made there, never on the machine).
[ -d /srv ] || lan_skip "this machine has no /srv to mount the shared folder under"
files=$PKG_ROOT/files
mount -t tmpfs -o mode=700 tmpfs "$PKG_ROOT/rw"
mkdir "$PKG_ROOT/rw/etc" "$PKG_ROOT/rw/work"
mount -t overlay overlay -o "lowerdir=$files/usr:/usr" /usr || lan_skip "overlay mounts are not available"
mount -t overlay overlay -o "lowerdir=$files/etc:/etc,upperdir=$PKG_ROOT/rw/etc,workdir=$PKG_ROOT/rw/work" /etc
cmp -s "$files/usr/bin/Tidings" /usr/bin/Tidings || lan_fail "/usr/bin/Tidings is not the packaged program"
# The shared folder where the packaged settings files look for it, as docs/deploy.md mounts it.
grep -qx 'Path=/srv/tidings' /etc/tidings/Tidings.ini || lan_fail "Tidings.ini: $(cat /etc/tidings/Tidings.ini)"
mount -t tmpfs -o mode=755 tmpfs /srv
mkdir /srv/tidings
mount --bind "$(lan_shared)" /srv/tidings

# autostart_command ID: the command line that the desktop's autostart entry runs.
autostart_command() { sed -n 's/^Exec=//p' "/etc/xdg/autostart/$1.desktop"; }

lan_usr_rec 1 tdlan-pkg-ann
lan_grp_table "All Users"
lan_add_pc pc-a tdlan-pkg-ann
lan_add_pc pc-send
# Nothing beside a program copy: the installed client must find its settings under /etc/tidings.
rm -f "$(lan_pc_dir pc-a)/Tidings.ini" "$(lan_pc_dir pc-a)/Tidings"

# A private sound server for the office user, its output recorded.
run=$(lan_pc_dir pc-a)/run
pulse=""
if command -v pulseaudio >/dev/null && command -v parec >/dev/null; then
    _lan_as_argv pc-a "DBUS_SESSION_BUS_ADDRESS=unix:path=$run/no_bus"
    "${LAN_ARGV[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no -F /dev/null \
        "--load=module-null-sink sink_name=office" \
        "--load=module-native-protocol-unix auth-anonymous=1 socket=$run/sound" >"$LAN_DIR/logs/pulse.log" 2>&1 &
    LAN_PIDS+=("$!")
    for _ in $(seq 100); do
        [ -S "$run/sound" ] && break
        sleep 0.05
    done
    [ -S "$run/sound" ] || lan_fail "the sound server did not start: $(cat "$LAN_DIR/logs/pulse.log")"
    pulse=unix:$run/sound
else
    say "pulseaudio or parec is not installed: the chime is not listened for"
fi

command=$(autostart_command org.tidings.Tidings)
[ "$command" = Tidings ] || lan_fail "the autostart entry runs '$command'"
LAN_PROGRAM=$command lan_start_tidings pc-a ${pulse:+PULSE_SERVER=$pulse}
pid=$LAN_PID log=$LAN_LOG
grep -q 'Tidings is resident: user tdlan-pkg-ann, computer pc-a, mode c' "$log" ||
    lan_fail "resident as someone else: $(grep resident "$log")"
[ "$(readlink "/proc/$pid/exe")" = /usr/bin/Tidings ] || lan_fail "runs $(readlink "/proc/$pid/exe")"

heard=$LAN_DIR/heard.raw
if [ -n "$pulse" ]; then
    _lan_as_argv pc-a "PULSE_SERVER=$pulse"
    "${LAN_ARGV[@]}" parec -d office.monitor --raw --format=s16le --rate=44100 --channels=1 >"$heard" \
        2>"$LAN_DIR/logs/parec.log" &
    recorder=$!
    LAN_PIDS+=("$recorder")
    sleep 0.5
fi

lan_msg_rtf pkg-hello.rtf "Hello from the package test"
lan_send pc-send "usr|tdlan-pkg-ann|maria|pkg-hello.rtf"
lan_wait_shown "$log" pkg-hello.rtf 10 "$pid" || lan_fail "the installed client did not show the message"
grep -qx 'Tidings listed message pkg-hello.rtf from maria' "$log" || lan_fail "$(grep listed "$log")"
say "the installed client showed the message"

if [ -n "$pulse" ]; then
    sleep 2
    lan_stop "$recorder"
    peak=$(lan_python -c '
import array, sys
data = open(sys.argv[1], "rb").read()
samples = array.array("h", data[: len(data) // 2 * 2])
print(max((abs(x) for x in samples), default=0))' "$heard")
    # The chime peaks at 70 % of full scale.
    [ "$peak" -gt 8000 ] || lan_fail "no chime was heard (peak $peak of 32767): $(tail -n 5 "$LAN_DIR/logs/parec.log")"
    say "the packaged chime played (peak $peak)"
fi

# A program started on request runs in the user's home folder.
drop=$LAN_DIR/drop
mkdir -m 1777 "$drop"
lan_send pc-send "ctu|tdlan-pkg-ann|shella|/bin/sh -c \"pwd > $drop/where\""
deadline=$((SECONDS + 10))
until [ -s "$drop/where" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
[ -s "$drop/where" ] || lan_fail "the requested program did not run: $(tail -n 5 "$log")"
[ "$(realpath "$(cat "$drop/where")")" = "$(realpath "$(lan_pc_dir pc-a)/home")" ] ||
    lan_fail "the requested program ran in $(cat "$drop/where"), not in the user's home"
cmp -s "$files/etc/tidings/Tidings.ini" /etc/tidings/Tidings.ini || lan_fail "the client changed its settings file"
lan_alive "$pid" || lan_fail "the client ended"
say "the requested program ran in the user's home"

if [ -n "${PKG_SCHEDULER:-}" ]; then
    lan_set_ini "$(lan_shared)/TidingsSys.ini" Scheduler PcName pc-sch
    lan_add_pc pc-sch tdlan-pkg-sch
    rm -f "$(lan_pc_dir pc-sch)/Tidings.ini" "$(lan_pc_dir pc-sch)/Tidings"
    capture=$LAN_DIR/announce.tsv
    lan_capture pc-send "$LAN_PORT" "$capture"
    command=$(autostart_command org.tidings.TidingsSch)
    [ "$command" = TidingsSch ] || lan_fail "the scheduler's autostart entry runs '$command'"
    LAN_PROGRAM=$command lan_spawn pc-sch
    sch=$LAN_PID
    lan_wait_captured "$capture" "$(lan_pc_ip pc-sch)" "$(lan_hex pc-sch)" 15 ||
        lan_fail "the installed scheduler did not announce itself: $(tail -n 20 "$LAN_LOG")"
    lan_port_bound pc-sch $((LAN_PORT + 1)) "$sch" || lan_fail "the scheduler is not bound to port P + 1"
    [ "$(readlink "/proc/$sch/exe")" = /usr/bin/TidingsSch ] || lan_fail "runs $(readlink "/proc/$sch/exe")"
    say "the installed scheduler announced itself from pc-sch"
fi
say "the installed packages work"
