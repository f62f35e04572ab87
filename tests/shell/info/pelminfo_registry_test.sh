#!/usr/bin/env bash
# The info-tip library in wine's registry: wine's regsvr32 registers it, wine's reg reads
# back every key and value, the test host uses the object through the registry, and
# regsvr32 /u removes it all again.
set -euo pipefail
bin=$PELM_SHELL_BIN/info
dll="Z:${bin//\//\\}\\pelminfo.dll"
clsid='{105A5C08-4E26-11D7-A23F-00105A425177}'
libid='{105A5C05-4E26-11D7-A23F-00105A425177}'
iid='{105A5C06-4E26-11D7-A23F-00105A425177}'
fails=0
fail() { printf 'FAIL %s\n' "$*"; fails=$((fails + 1)); }

roots=("CLSID\\$clsid" "PelmInfo.PelmInfoTip" "TypeLib\\$libid" "Interface\\$iid")
# IDispatch's own key is always there: without it the registry was not read at all.
sentinel="Interface\\{00020400-0000-0000-C000-000000000046}"
# Each root with everything under it, read by one cmd: a wine start takes about a second.
dump=
read_registry() {
  local queries=() root
  for root in "$sentinel" "${roots[@]}"; do queries+=("reg query HKCR\\$root /s"); done
  dump=$(IFS='&'; wine cmd /c "${queries[*]}" 2>/dev/null | tr -d '\r' || true)
}
# value KEY NAME: the string value NAME ("" for the default) of HKCR\KEY, or nothing.
value() {
  # Through the environment: awk -v would read "\1" in "\1.2" as an escape.
  printf '%s\n' "$dump" | key="HKEY_CLASSES_ROOT\\$1" name="${2:-(Default)}" awk '
    BEGIN { key = ENVIRON["key"]; name = ENVIRON["name"] }
    $0 == key { inside = 1; next }
    /^HKEY_/ { inside = 0 }
    inside && index($0, "    " name "    REG_SZ    ") == 1 { print substr($0, length(name) + 19) }'
}
expect() {  # expect KEY NAME VALUE
  local got
  got=$(value "$1" "$2")
  if [ "$got" = "$3" ]; then echo "ok   HKCR\\$1 ${2:-(Default)} = $3"; else fail "HKCR\\$1 ${2:-(Default)}: '$got', expected '$3'"; fi
}
absent() {  # absent KEY
  if printf '%s\n' "$dump" | grep -qxF "HKEY_CLASSES_ROOT\\$1"; then fail "HKCR\\$1 is still there"; else echo "ok   HKCR\\$1 is gone"; fi
}

wine regsvr32 /s "$dll" || fail "regsvr32 $dll"
read_registry
expect "$sentinel" "" "IDispatch"
expect "CLSID\\$clsid" "" "PelmInfoTip Object"
expect "CLSID\\$clsid\\InprocServer32" "" "$dll"
expect "CLSID\\$clsid\\InprocServer32" ThreadingModel "Apartment"
expect "CLSID\\$clsid\\ProgID" "" "PelmInfo.PelmInfoTip"
expect "CLSID\\$clsid\\Version" "" "1.2"
expect "CLSID\\$clsid\\TypeLib" "" "$libid"
expect "PelmInfo.PelmInfoTip" "" "PelmInfoTip Object"
expect "PelmInfo.PelmInfoTip\\Clsid" "" "$clsid"
expect "TypeLib\\$libid\\1.2" "" "PelmInfo Library"
expect "TypeLib\\$libid\\1.2\\409\\win64" "" "$dll"
expect "Interface\\$iid" "" "IPelmInfoTip"

wine "$bin/pelminfo_test.exe" --gtest_filter='-PelmInfoUnregistered.*:*.LocaleDates*' || fail "test host, registered"
LC_ALL=de_DE.UTF-8 wine "$bin/pelminfo_test.exe" --gtest_filter='*.LocaleDates*' || fail "test host, German locale"

wine regsvr32 /u /s "$dll" || fail "regsvr32 /u $dll"
read_registry
expect "$sentinel" "" "IDispatch"
for key in "${roots[@]}"; do absent "$key"; done
wine "$bin/pelminfo_test.exe" --gtest_filter='PelmInfoUnregistered.*' || fail "test host, unregistered"
wine regsvr32 /u /s "$dll" || fail "regsvr32 /u twice"
exit $((fails > 0))
