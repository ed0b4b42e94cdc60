#!/usr/bin/env python3
"""Writes sample_record.AT2: the sample record (mm/s², dt = 0.02 s) in the AT2 layout of the
PEER NGA database, accelerations in g (9800 mm/s²), five values per line."""
from pathlib import Path

here = Path(__file__).resolve().parent
samples = [float(line) for line in (here / "sample_record.txt").read_text().splitlines()]
lines = [
    "SYNTHETIC SAMPLE RECORD (NOT FROM A DATABASE)",
    "sample_record.txt converted to g by make_sample_at2.py",
    "ACCELERATION TIME SERIES IN UNITS OF G",
    f"NPTS= {len(samples):6d}, DT=   .0200 SEC",
]
for i in range(0, len(samples), 5):
    lines.append("".join(f"{s / 9800:15.7E}" for s in samples[i : i + 5]))
(here / "sample_record.AT2").write_text("\r\n".join(lines) + "\r\n")
