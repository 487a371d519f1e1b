#!/usr/bin/env bash
# "shella|" starts a program on the addressed PCs only, as the PC's own user, in the program's folder,
# with its command line split at blanks except inside double quotes; a PC not addressed runs nothing.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-sh-ada groups=xooooooooooooooo
lan_usr_rec 2 tdlan-sh-bea groups=xooooooooooooooo
lan_usr_rec 3 tdlan-sh-cid groups=xxoooooooooooooo
lan_add_pc pc-a tdlan-sh-ada
lan_add_pc pc-b tdlan-sh-bea
lan_add_pc pc-c tdlan-sh-cid
lan_add_pc pc-console
drop=$LAN_DIR/drop
mkdir -m 1777 "$drop"

pcs=(pc-a pc-b pc-c)
declare -A pid log
fence=()
for pc in "${pcs[@]}"; do
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
    fence+=("$(lan_pc_login "$pc")" "$LAN_LOG")
done

# wait_file PATH SECONDS
wait_file() {
    local deadline=$((SECONDS + $2))
    until [ -s "$1" ]; do
        [ $SECONDS -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

# To one user: a shell started by the command reports where, as whom and in which folder it ran.
# shellcheck disable=SC2016 # the receiving PC's shell expands these
lan_send pc-console 'ctu|tdlan-sh-bea|shella|/bin/sh -c "echo $(hostname) $(id -un) $(pwd) > '"$drop"'/ran-$(hostname)"'
wait_file "$drop/ran-pc-b" 10 || lan_fail "the command did not run on pc-b: $(ls "$drop"; tail -n 5 "${log[pc-b]}")"
read -r host user dir <"$drop/ran-pc-b"
if [ "$host" != pc-b ] || [ "$user" != tdlan-sh-bea ]; then lan_fail "ran as $user on $host"; fi
[ "$(realpath "$dir")" = "$(realpath "$(lan_pc_dir pc-b)")" ] || lan_fail "ran in $dir, not in the program folder"
grep -qx 'Tidings runs command shella|' "${log[pc-b]}" || lan_fail "pc-b did not report the command"

# To group 2 (pc-c only); quotes keep blanks inside one argument.
# shellcheck disable=SC2016
lan_send pc-console 'ctg|oxoooooooooooooo|shella|/bin/sh -c "id -un > '"$drop"'/grp-$(hostname)"'
lan_send pc-console "ctg|oxoooooooooooooo|shella|/usr/bin/touch \"$drop/group two\" $drop/plain"
wait_file "$drop/grp-pc-c" 10 || lan_fail "the group command did not run on pc-c: $(ls "$drop")"
[ "$(cat "$drop/grp-pc-c")" = tdlan-sh-cid ] || lan_fail "the group command ran as $(cat "$drop/grp-pc-c")"
deadline=$((SECONDS + 10))
until [ -e "$drop/plain" ] || [ $SECONDS -ge $deadline ]; do sleep 0.05; done
[ -e "$drop/plain" ] || lan_fail "the second group command did not run: $(ls "$drop")"
[ -e "$drop/group two" ] || lan_fail "the quoted argument was split: $(ls "$drop")"

lan_fence pc-console "${fence[@]}"
sleep 1 # what an unaddressed PC might have started has had time to write
[ "$(cd "$drop" && printf '%s\n' * | LC_ALL=C sort | paste -sd,)" = "group two,grp-pc-c,plain,ran-pc-b" ] ||
    lan_fail "the commands ran elsewhere too: $(ls "$drop")"
declare -A runs=([pc-a]=0 [pc-b]=1 [pc-c]=2)
for pc in "${pcs[@]}"; do
    [ "$(lan_log_count "${log[$pc]}" 'Tidings runs command shella|')" -eq "${runs[$pc]}" ] ||
        lan_fail "$pc: $(grep 'runs command' "${log[$pc]}")"
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended"
done
lan_say "the commands ran on the addressed PCs only"
