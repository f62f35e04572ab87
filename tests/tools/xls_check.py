#!/usr/bin/env python3
"""Opens a workbook with xlrd and compares its cells with an expected list.

Usage: xls_check.py WORKBOOK EXPECTED
EXPECTED holds one cell a line: row TAB column TAB N|T TAB value (numbers in any form
float() reads, texts as UTF-8). The workbook must have exactly one sheet, exactly these
non-empty cells, numbers equal to the last bit and texts equal character for character.
Prints "OK" or one line per difference; exit status 0 only for "OK".
"""
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1])
    problems = []
    if book.nsheets != 1:
        problems.append("sheets: %d" % book.nsheets)
    sheet = book.sheet_by_index(0)
    expected = {}
    with open(sys.argv[2], encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            row, col, kind, value = line.split("\t", 3)
            expected[(int(row), int(col))] = (kind, value)
    seen = 0
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            seen += 1
            want = expected.get((r, c))
            if want is None:
                problems.append("unexpected cell (%d,%d): %r" % (r, c, cell.value))
                continue
            kind, value = want
            if kind == "N":
                if cell.ctype != xlrd.XL_CELL_NUMBER or cell.value != float(value):
                    problems.append("(%d,%d): want number %s, got type %d %r"
                                    % (r, c, value, cell.ctype, cell.value))
            elif cell.ctype != xlrd.XL_CELL_TEXT or cell.value != value:
                problems.append("(%d,%d): want text %r, got type %d %r"
                                % (r, c, value, cell.ctype, cell.value))
    if seen != len(expected):
        problems.append("cells: want %d, got %d" % (len(expected), seen))
    print("\n".join(problems[:20]) if problems else "OK")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
