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
# The data of one value ("" when the key or value is missing).
value() {  # value KEY (/ve | /v NAME)
  wine reg query "$@" 2>/dev/null | tr -d '\r' | sed -n 's/^ *[^ ].*REG_SZ *//p' | head -n 1 || true
}
approved_entries() {
  wine reg query "$approved" 2>/dev/null | tr -d '\r' | grep -ci "^ *$clsid " || true
}
exists() {
  if wine reg query "$1" >/dev/null 2>&1; then echo yes; else echo no; fi
}

wine regsvr32 /s "$dll"
wine regsvr32 /s "$dll"
check "one approved entry after registering twice" 1 "$(approved_entries)"
check "approved entry's description" PelmProp "$(value "$approved" /v "$clsid")"
check "class name" PelmProp "$(value "HKCR\\CLSID\\$clsid" /ve)"
check "server path" "$dll" "$(value "HKCR\\CLSID\\$clsid\\InprocServer32" /ve)"
check "threading model" Apartment "$(value "HKCR\\CLSID\\$clsid\\InprocServer32" /v ThreadingModel)"
check "class ProgID" PelmProp.PelmProp "$(value "HKCR\\CLSID\\$clsid\\ProgID" /ve)"
check "ProgID name" PelmProp "$(value "HKCR\\PelmProp.PelmProp" /ve)"
check "ProgID class" "$clsid" "$(value "HKCR\\PelmProp.PelmProp\\Clsid" /ve)"

wine regsvr32 /s /u "$dll"
check "approved entry removed" 0 "$(approved_entries)"
check "class key removed" no "$(exists "HKCR\\CLSID\\$clsid")"
check "ProgID key removed" no "$(exists "HKCR\\PelmProp.PelmProp")"
wine regsvr32 /s /u "$dll"
check "unregistering again is no error" 0 "$(approved_entries)"

wine regsvr32 /s "$dll"
# For the test host that runs next: under a private X server there is no window manager,
# and wine waits two seconds for one to withdraw each managed window it destroys. The
# host's windows stay unmanaged (read when a process starts).
wine reg add 'HKCU\Software\Wine\AppDefaults\pelmprop_test.exe\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
exit $((fails > 0))
