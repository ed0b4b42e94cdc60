#!/usr/bin/env python3
"""Makes sample_record.txt: a synthetic ground-motion record for trying Vannoque.

White noise from a seeded generator, filtered by a Kanai-Tajimi ground filter (a damped oscillator
of 2.5 Hz, 60 % damping, standing in for the soil), shaped by an envelope that builds up over
2 s, holds to 12 s and decays, then scaled to a peak of 2940 mm/s² (0.3 g with g = 9800 mm/s²).
dt = 0.02 s, 2001 samples (40 s), one acceleration in mm/s² per line, starting from rest.

    python3 examples/make_sample_record.py > examples/sample_record.txt
"""
import math
import random

DT = 0.02
SAMPLES = 2001
PEAK = 2940.0


def envelope(t):
    if t < 2.0:
        return (t / 2.0) ** 2
    if t < 12.0:
        return 1.0
    return math.exp(-0.25 * (t - 12.0))


def synthetic_record(seed=20261217, dt=DT, samples=SAMPLES, peak=PEAK, ground_hz=2.5):
    """The filtered, enveloped noise in mm/s², starting from rest, scaled to the peak; ground_hz
    is the ground filter's frequency (a softer site, a lower one)."""
    rng = random.Random(seed)
    wg, zg = 2 * math.pi * ground_hz, 0.6
    # Ground filter integrated with small sub-steps (central difference on x'' + 2ζωx' + ω²x = −w).
    sub = 20
    h = dt / sub
    x = v = 0.0
    acc = []
    for i in range(samples):
        t = i * dt
        for _ in range(sub):
            w = (rng.random() * 2 - 1) * math.sqrt(3) * envelope(t)
            a = -w - 2 * zg * wg * v - wg * wg * x
            v += a * h
            x += v * h
        # Absolute acceleration of the filter's mass: the filtered ground motion.
        acc.append(-(2 * zg * wg * v + wg * wg * x))
    acc[0] = 0.0
    scale = peak / max(abs(a) for a in acc)
    return [a * scale for a in acc]


def main():
    for a in synthetic_record():
        print(f"{a:.3f}")


if __name__ == "__main__":
    main()
