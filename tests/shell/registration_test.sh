#!/usr/bin/env bash
# The Windows file-type registration in wine's registry: registering the training type
# alone, every type, nothing (which unregisters both libraries), and a program on a
# network share, which registers nothing. Two stand-in shell-extension libraries beside
# the program note which of their registration exports were called.
set -euo pipefail
host=$PELM_SHELL_BIN/registration_host.exe
work=$(mktemp -d)
trap 'rm -rf "$work"; wine reg delete "HKCU\Software\PelmRegistrationTest" /f >/dev/null 2>&1 || true' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/prog"
cp "$PELM_SHELL_BIN/fakeshell/PelmProp.dll" "$PELM_SHELL_BIN/fakeshell/PelmInfo.dll" "$work/prog/"
program="Z:${work//\//\\}\\prog\\pelm.exe"
run_host() { wine "$host" "$@" | tr -d '\r'; }
# The default value of a key, or "<none>" when the key is missing.
default_of() {
    local out
    out="$(wine reg query "$1" /ve 2>/dev/null | tr -d '\r')" || { echo "<none>"; return; }
    sed -n 's/^ *(Default) *REG_SZ *//p' <<<"$out"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
mark_of() {
    wine reg query 'HKCU\Software\PelmRegistrationTest' /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}
expect() {  # expect WHAT GOT WANTED
    [ "$2" = "$3" ] || fail "$1: got \"$2\", wanted \"$3\""
    echo "ok   $1"
}

# The training type alone, both libraries beside the program.
out="$(run_host vtg "$program")" || fail "registering the training type: $out"
expect ".vtg" "$(default_of 'HKCR\.vtg')" "PELM_Training_File_Ref"
expect "type name" "$(default_of 'HKCR\PELM_Training_File_Ref')" "PELM Training File"
expect "icon" "$(default_of 'HKCR\PELM_Training_File_Ref\DefaultIcon')" "$program,4"
expect "open command" "$(default_of 'HKCR\PELM_Training_File_Ref\Shell\Open\Command')" "\"$program\" \"%1\""
expect "property page" "$(default_of 'HKCR\PELM_Training_File_Ref\shellex\PropertySheetHandlers\Prop')" \
    "{A7A735A0-499F-11D7-A23F-00105A425177}"
expect "info tip" "$(default_of 'HKCR\PELM_Training_File_Ref\shellex\{00021500-0000-0000-C000-000000000046}')" \
    "{105A5C08-4E26-11D7-A23F-00105A425177}"
expect "folder verb" "$(default_of 'HKCR\Folder\shell\Browse with PELM\command')" "\"$program\" \"/B:%1\""
expect ".qlo not chosen" "$(default_of 'HKCR\.qlo')" "<none>"
expect "property page library" "$(mark_of PelmProp)" "registered"
expect "info tip library" "$(mark_of PelmInfo)" "registered"

# Every type.
out="$(run_host all "$program")" || fail "registering every type: $out"
expect ".qlo" "$(default_of 'HKCR\.qlo')" "PELM_QiLo_File_Ref"
expect ".mki icon" "$(default_of 'HKCR\PELM_MkIV_User_File_Ref\DefaultIcon')" "$program,5"
expect ".ved icon" "$(default_of 'HKCR\PELM_Desktop_File_Ref\DefaultIcon')" "$program,0"

# Nothing: both libraries unregistered, every type and the folder verb gone.
out="$(run_host none "$program")" || fail "unregistering: $out"
for key in .qlo .ved .ves .mks .vtg .vtr .mkr .mki PELM_QiLo_File_Ref PELM_Training_File_Ref \
    PELM_MkIV_Stroke_File_Ref 'Folder\shell\Browse with PELM'; do
    if has_key "HKCR\\$key"; then fail "HKCR\\$key is still there"; fi
done
echo "ok   every key removed"
expect "property page library" "$(mark_of PelmProp)" "unregistered"
expect "info tip library" "$(mark_of PelmInfo)" "unregistered"

# From a network share nothing is registered.
out="$(run_host all '\\nohost\share\pelm.exe')" || fail "registering from a share: $out"
expect ".vtg from a share" "$(default_of 'HKCR\.vtg')" "<none>"
