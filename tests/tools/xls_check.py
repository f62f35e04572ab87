#!/usr/bin/env python3
"""Opens a workbook with xlrd and compares its cells with an expected list.

Usage: xls_check.py WORKBOOK EXPECTED [CELLFORMAT]
EXPECTED holds one cell a line: row TAB column TAB N|T TAB value (numbers in any form
float() reads, texts as UTF-8). The workbook must have exactly one sheet, exactly these
non-empty cells, numbers equal to the last bit and texts equal character for character.
Every non-empty cell must carry cell format CELLFORMAT (0 when not given): the formats
counted from 0 among the formats that are not styles, with the number format General.
Prints "OK" or one line per difference; exit status 0 only for "OK".
"""
import sys

import xlrd


def main():
    book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    cell_format = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    cell_xfs = [i for i, xf in enumerate(book.xf_list) if not xf.is_style]
    problems = []
    if cell_format >= len(cell_xfs):
        problems.append("cell format %d: the workbook has %d" % (cell_format, len(cell_xfs)))
        want_xf = -1
    else:
        want_xf = cell_xfs[cell_format]
        number_format = book.format_map[book.xf_list[want_xf].format_key].format_str
        if number_format != "General":
            problems.append("cell format %d: number format %r" % (cell_format, number_format))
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
            if sheet.cell_xf_index(r, c) != want_xf:
                problems.append("(%d,%d): format %d, want %d" % (r, c, sheet.cell_xf_index(r, c), want_xf))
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
