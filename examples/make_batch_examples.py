#!/usr/bin/env python3
"""Makes the two example records of the batch program, synthetic like sample_record.txt (the same
generator, other seeds), in the shapes records arrive in from elsewhere:

  synthetic_peer.AT2   PEER NGA .AT2 form: four header lines, accelerations in g, five a line in
                       E15.7 fields; dt = 0.01 s, 3001 samples, peak 0.4 g
  synthetic_pair.csv   two columns, time (s) and acceleration (mm/s²), a header line;
                       dt = 0.005 s, 4001 samples, peak 0.25 g

    python3 examples/make_batch_examples.py examples/

With --suite N it writes instead N records of the AT2 form, suite_00.AT2 ..., seeds 2000 + k and
peaks from 0.15 to 0.6 g, for the picture of a suite's median and percentiles:

    python3 examples/make_batch_examples.py --suite 14 /tmp/suite/
"""
import os
import sys

from make_sample_record import synthetic_record

G = 9800.0  # mm/s²


def fortran_e(value):
    """Fortran's E15.7: no digit before the point, '.1394908E-02'."""
    if value == 0:
        return f"{'.0000000E+00':>15}"
    mantissa, exponent = f"{abs(value):.6E}".split("E")
    digits = mantissa.replace(".", "")
    text = f"{'-' if value < 0 else ''}.{digits}E{int(exponent) + 1:+03d}"
    return f"{text:>15}"


def write_at2(path, seed=1989, peak=0.4):
    dt, samples = 0.01, 3001
    acc = synthetic_record(seed=seed, dt=dt, samples=samples, peak=peak * G)
    with open(path, "w", newline="\n") as f:
        f.write("PEER NGA STRONG MOTION DATABASE RECORD\n")
        f.write("Synthetic event, 1/1/2000, Vannoque example station, 000\n")
        f.write("ACCELERATION TIME SERIES IN UNITS OF G\n")
        f.write(f"NPTS={samples:7d}, DT={dt:8.4f} SEC,\n".replace("0.0100", " .0100"))
        for i in range(0, samples, 5):
            f.write("".join(fortran_e(a / G) for a in acc[i:i + 5]) + "\n")


def write_pair(path):
    dt, samples = 0.005, 4001
    acc = synthetic_record(seed=1994, dt=dt, samples=samples, peak=0.25 * G)
    with open(path, "w", newline="\n") as f:
        f.write("time_s,acc_mm_s2\n")
        for i, a in enumerate(acc):
            f.write(f"{i * dt:.3f},{a:.3f}\n")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--suite":
        count, folder = int(sys.argv[2]), sys.argv[3]
        os.makedirs(folder, exist_ok=True)
        for k in range(count):
            peak = 0.15 + 0.45 * k / max(count - 1, 1)
            write_at2(os.path.join(folder, f"suite_{k:02d}.AT2"), seed=2000 + k, peak=peak)
        return
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_at2(os.path.join(folder, "synthetic_peer.AT2"))
    write_pair(os.path.join(folder, "synthetic_pair.csv"))


if __name__ == "__main__":
    main()
