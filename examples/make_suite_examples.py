#!/usr/bin/env python3
"""Makes examples/suite/: eight synthetic records in PEER NGA .AT2 form to choose a suite from,
the generator of sample_record.txt with other seeds, ground filters from 1.2 to 6 Hz (soft to
stiff sites, so the spectra differ in shape, not only in size) and peaks from 0.1 to 0.45 g;
dt = 0.01 s, 2001 samples (20 s) each.

    python3 examples/make_suite_examples.py examples/suite/
"""
import os
import sys

from make_batch_examples import G, fortran_e
from make_sample_record import synthetic_record

RECORDS = [  # name, seed, ground filter (Hz), peak (g)
    ("suite_01.AT2", 101, 1.2, 0.20),
    ("suite_02.AT2", 202, 1.8, 0.35),
    ("suite_03.AT2", 303, 2.5, 0.10),
    ("suite_04.AT2", 404, 2.5, 0.45),
    ("suite_05.AT2", 505, 3.2, 0.25),
    ("suite_06.AT2", 606, 4.0, 0.30),
    ("suite_07.AT2", 707, 5.0, 0.15),
    ("suite_08.AT2", 808, 6.0, 0.40),
]


def write_at2(path, seed, ground_hz, peak_g, dt=0.01, samples=2001):
    acc = synthetic_record(seed=seed, dt=dt, samples=samples, peak=peak_g * G, ground_hz=ground_hz)
    with open(path, "w", newline="\n") as f:
        f.write("PEER NGA STRONG MOTION DATABASE RECORD\n")
        f.write(f"Synthetic event, Vannoque suite example, ground filter {ground_hz} Hz\n")
        f.write("ACCELERATION TIME SERIES IN UNITS OF G\n")
        f.write(f"NPTS={samples:7d}, DT={dt:8.4f} SEC,\n".replace("0.0100", " .0100"))
        for i in range(0, samples, 5):
            f.write("".join(fortran_e(a / G) for a in acc[i:i + 5]) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "suite")
    os.makedirs(folder, exist_ok=True)
    for name, seed, ground_hz, peak_g in RECORDS:
        write_at2(os.path.join(folder, name), seed, ground_hz, peak_g)


if __name__ == "__main__":
    main()
