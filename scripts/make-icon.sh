#!/usr/bin/env bash
# Draws window/resources/vannoque.png, the program's icon: a framed chart with a red response
# spectrum rising to its plateau and falling away, over a faint record trace. Needs imagemagick.
set -euo pipefail
out="$(dirname "$0")/../window/resources/vannoque.png"
curve=$(python3 - <<'PY'
import math
pts = []
for i in range(0, 181):
    T = 0.02 + i * 0.02
    a = 2.5 if 0.15 <= T <= 0.6 else (1 + 1.5 * T / 0.15 if T < 0.15 else 2.5 * 0.6 / T)
    pts.append(f"{36 + i * 1.0:.1f},{214 - a * 70:.1f}")
print(" ".join(f"line {a} {b}" for a, b in zip(pts, pts[1:])))
PY
)
trace=$(python3 - <<'PY'
import math
pts = []
for i in range(0, 185):
    t = i / 184
    v = math.sin(41 * t) * math.sin(7 * t + 1) * math.exp(-3 * (t - 0.3) ** 2) * 22
    pts.append(f"{34 + i:.1f},{226 - 10 + v:.1f}")
print(" ".join(f"line {a} {b}" for a, b in zip(pts, pts[1:])))
PY
)
convert -size 256x256 xc:none \
  -fill '#2b3a4a' -draw "roundrectangle 8,8 247,247 28,28" \
  -fill white -stroke black -strokewidth 3 -draw "rectangle 28,28 227,227" \
  -fill none -stroke '#9aa4ae' -strokewidth 2 -draw "$trace" \
  -fill none -stroke '#e00000' -strokewidth 7 -draw "$curve" \
  "$out"
echo "wrote $out"
