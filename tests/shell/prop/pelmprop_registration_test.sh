#!/usr/bin/env bash
# PelmProp's registration in wine's registry: registering twice leaves one approved
# entry and the class keys; unregistering removes them all. Leaves it registered for the
# test host.
set -euo pipefail
dll=$(wine winepath -w "$PELM_SHELL_BIN/prop/PelmProp.dll" 2>/dev/null | tr -d '\r')
clsid='{A7A735A0-499F-11D7-A23F-00105A425177}'
approved='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Shell Extensions\Approved'
fails=0
check() {  # check WHAT EXPECTED GOT
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    fails=$((fails + 1))
  else
    echo "ok   $1"
  fi
}
# wine's registry is read once per state: a key with its subkeys, "" when missing.
dump() {
  local out
  out=$(wine reg query "$1" /s 2>/dev/null) || return 0  # reg says "Unable to find" on stdout
  printf '%s\n' "$out" | tr -d '\r'
}
# The string value NAME ("(Default)" for the default) of the key named KEY in DUMP.
value() {  # value DUMP KEY NAME
  printf '%s\n' "$1" | awk -v key="$2" -v name="$3" '
    /^HKEY_/ { inkey = (toupper($0) == toupper(key)); next }
    inkey && $1 == name && $2 == "REG_SZ" { sub(/^[ ]*[^ ]+[ ]+REG_SZ[ ]+/, ""); print; exit }'
}
read_state() {
  classes=$(dump "HKCR\\CLSID\\$clsid")
  progid=$(dump 'HKCR\PelmProp.PelmProp')
  approvals=$(dump "$approved")
}
class_key="HKEY_CLASSES_ROOT\\CLSID\\$clsid"
approved_key="HKEY_LOCAL_MACHINE\\${approved#HKLM\\}"

wine regsvr32 /s "$dll"
wine regsvr32 /s "$dll"
read_state
check "one approved entry after registering twice" 1 "$(printf '%s\n' "$approvals" | grep -ci "^ *$clsid " || true)"
check "approved entry's description" PelmProp "$(value "$approvals" "$approved_key" "$clsid")"
check "class name" PelmProp "$(value "$classes" "$class_key" '(Default)')"
check "server path" "$dll" "$(value "$classes" "$class_key\\InprocServer32" '(Default)')"
check "threading model" Apartment "$(value "$classes" "$class_key\\InprocServer32" ThreadingModel)"
check "class ProgID" PelmProp.PelmProp "$(value "$classes" "$class_key\\ProgID" '(Default)')"
check "ProgID name" PelmProp "$(value "$progid" 'HKEY_CLASSES_ROOT\PelmProp.PelmProp' '(Default)')"
check "ProgID class" "$clsid" "$(value "$progid" 'HKEY_CLASSES_ROOT\PelmProp.PelmProp\Clsid' '(Default)')"

wine regsvr32 /s /u "$dll"
wine regsvr32 /s /u "$dll"  # again: nothing left to remove is no error (set -e)
read_state
check "approved entry removed" 0 "$(printf '%s\n' "$approvals" | grep -ci "^ *$clsid " || true)"
check "class key removed" "" "$classes"
check "ProgID key removed" "" "$progid"

wine regsvr32 /s "$dll"
# For the test host that runs next: under a private X server there is no window manager,
# and wine waits two seconds for one to withdraw each managed window it destroys. The
# host's windows stay unmanaged (read when a process starts).
wine reg add 'HKCU\Software\Wine\AppDefaults\pelmprop_test.exe\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
exit $((fails > 0))
