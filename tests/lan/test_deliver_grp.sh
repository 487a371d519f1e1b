#!/usr/bin/env bash
# A group message reaches the members of the groups its mask marks, and only them: a mask for group 1
# reaches group-1 members and a PC whose user has no profile (such a user belongs to group 1), not a
# PC whose user is in other groups only; a mask for group 2 reaches only group-2 members; the last
# group works like the first; an empty mask reaches nobody.
set -euo pipefail
source "$(dirname "$0")/lanlib.sh"
source "$(dirname "$0")/lan_msg.sh"
lan_init "$@"

lan_usr_rec 1 tdlan-dg-one groups=xooooooooooooooo
lan_usr_rec 2 tdlan-dg-two groups=oxoooooooooooooo
lan_usr_rec 3 tdlan-dg-both groups=xxoooooooooooooo
lan_usr_rec 4 tdlan-dg-late groups=ooxoooooooooooox
lan_grp_table "All Users" "Accounts" "Stores"
lan_add_pc pc-one tdlan-dg-one
lan_add_pc pc-two tdlan-dg-two
lan_add_pc pc-both tdlan-dg-both
lan_add_pc pc-late tdlan-dg-late
lan_add_pc pc-none tdlan-dg-none # no profile record
lan_add_pc pc-send

pcs=(pc-one pc-two pc-both pc-late pc-none)
declare -A pid log
fence=()
for pc in "${pcs[@]}"; do
    lan_start_tidings "$pc"
    pid[$pc]=$LAN_PID log[$pc]=$LAN_LOG
    fence+=("$(lan_pc_login "$pc")" "$LAN_LOG")
done
grep -q "Tidings is resident: user tdlan-dg-none, computer pc-none, mode c," "${log[pc-none]}" ||
    lan_fail "pc-none is not a client: $(cat "${log[pc-none]}")"

# expect FILE PC...: exactly the PCs named list FILE, once each; the others not at all.
expect() {
    local file=$1 pc want
    shift
    for pc in "${pcs[@]}"; do
        want=0
        [[ " $* " == *" $pc "* ]] && want=1
        [ "$(lan_listed "${log[$pc]}" "$file")" -eq "$want" ] ||
            lan_fail "$pc listed $file $(lan_listed "${log[$pc]}" "$file") times, expected $want: $(grep listed "${log[$pc]}")"
    done
}

for f in group1 group2 group16 nobody; do lan_msg_rtf "$f.rtf"; done
lan_send pc-send "grp|xooooooooooooooo|maria|group1.rtf"
lan_send pc-send "grp|oxoooooooooooooo|maria|group2.rtf"
lan_send pc-send "grp|ooooooooooooooox|maria|group16.rtf"
lan_send pc-send "grp|oooooooooooooooo|maria|nobody.rtf"
lan_fence pc-send "${fence[@]}"

expect group1.rtf pc-one pc-both pc-none
expect group2.rtf pc-two pc-both
expect group16.rtf pc-late
expect nobody.rtf
grep -qx 'Tidings listed message group1.rtf from maria' "${log[pc-none]}" || lan_fail "pc-none: wrong sender"
# Each was the first message of its PC, so each was loaded into the viewer.
for pc in pc-one pc-both pc-none; do
    grep -qx 'Tidings showed message group1.rtf' "${log[$pc]}" || lan_fail "$pc did not show group1.rtf"
done
grep -qx 'Tidings showed message group2.rtf' "${log[pc-two]}" || lan_fail "pc-two did not show group2.rtf"
for pc in "${pcs[@]}"; do
    lan_alive "${pid[$pc]}" || lan_fail "$pc ended"
done
lan_say "group messages reached their members only"
