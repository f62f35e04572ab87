#!/usr/bin/env bash
# PelmProp.dll as the shell loads it: exactly the four server entry points, imports of
# system libraries only (no compiler runtime DLL) and no message box inside the shell.
set -euo pipefail
dll=$PELM_SHELL_BIN/prop/PelmProp.dll
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
fails=0
check() {  # check WHAT EXPECTED GOT
  if [ "$2" != "$3" ]; then
    printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$1" "$2" "$3"
    fails=$((fails + 1))
  else
    echo "ok   $1"
  fi
}
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
  | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | paste -sd' ')
check "exports" "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer" "$exports"
system='ADVAPI32.dll COMCTL32.dll KERNEL32.dll msvcrt.dll ole32.dll OLEAUT32.dll SHELL32.dll USER32.dll'
foreign=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | while read -r name; do
  case " ${system,,} " in *" ${name,,} "*) ;; *) printf '%s ' "$name" ;; esac
done)
check "imports of libraries other than the system's" "" "$foreign"
check "message box imports" "" "$(printf '%s\n' "$dump" | grep -io 'MessageBox[AW]*' | sort -u | paste -sd' ' || true)"
exit $((fails > 0))
