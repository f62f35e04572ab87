#!/usr/bin/env python3
"""Builds the training files (.vtg) the property page of the shell extension is shown
for under wine, byte by byte from the record tables (pack_records.py).

    make_shell_fixtures.py [OUTDIR]      default: ../data/shell

Texts hold Windows-1252 characters outside Latin-1 (the euro sign is byte 0x80), so a
page that decoded the header as Latin-1 or as the system's code page would show them
wrongly.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_vtg_fixtures import HEADER_SIZE, chunk, start  # noqa: E402
from pack_records import pack_header  # noqa: E402

RECORDING = {
    "file_name": "C:\\Rowing\\prop_full.vtg",
    "file_type": 5, "content_type": 6,  # Training (VTG)
    "title": "Morning row", "name": "Zo\u00eb Rower", "description": "Steady 10 km",
    "date": 45000.5,  # 15 March 2023, 12:00:00
    "type": "Steady state", "event": "Club race \u20ac5", "note": "Caf\u00e9 afterwards",
}


def header_file(**changes):
    values = dict(RECORDING)
    values.update(changes)
    return start() + chunk(1, HEADER_SIZE, 1, pack_header(values))


# A note of exactly 255 characters whose end differs from its start, so that a cut
# anywhere shows.
NOTE_255 = ("".join(f"{k:03d}." for k in range(1, 64)) + "end")[:252] + "END"


def fixtures():
    return {
        "prop_full.vtg": header_file(),
        # An empty title is shown empty; a recording at midnight shows the date alone.
        "prop_empty_title.vtg": header_file(title="", date=45000.0),
        # No content kind and no recording date: both read "-".
        "prop_note255.vtg": header_file(content_type=0, date=0.0, note=NOTE_255),
    }


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    folder = argv[1] if len(argv) > 1 else os.path.join(here, "..", "data", "shell")
    os.makedirs(folder, exist_ok=True)
    assert len(NOTE_255) == 255
    for name, data in fixtures().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
