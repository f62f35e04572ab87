#!/usr/bin/env bash
# The library as Explorer loads it: exactly the four COM server exports, imports of
# system libraries only (no runtime DLLs of the compiler), and nothing that could show a
# message box or sound a beep in Explorer's process.
#   pelminfo_exports_test.sh OBJDUMP LIBRARY
set -euo pipefail
dump=$("$1" -p "$2")
# The names follow "[Ordinal/Name Pointer] Table" as "[   0] Name".
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
          sed -n 's/^\s*\[ *[0-9]*\] \([A-Za-z_][A-Za-z0-9_]*\)$/\1/p' | sort | tr '\n' ' ')
imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
echo "exports: $exports"
echo "imports: $imports"
fails=0
if [ "$exports" != "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ]; then
  echo "FAIL exports"; fails=1
fi
for dll in $imports; do
  case $dll in
    KERNEL32.DLL | USER32.DLL | ADVAPI32.DLL | OLE32.DLL | OLEAUT32.DLL | SHELL32.DLL | MSVCRT.DLL | API-MS-WIN-CRT-*) ;;
    *) echo "FAIL import $dll"; fails=1 ;;
  esac
done
noisy=$(printf '%s\n' "$dump" | sed -n 's/^\s*[0-9a-f]\{4,\}\s\+[0-9]\+\s\+\(\(Message\)\?Beep\|MessageBox[A-Za-z]*\)$/\1/p' | sort -u | tr '\n' ' ')
if [ -n "$noisy" ]; then
  echo "FAIL imports $noisy"; fails=1
fi
exit $fails
