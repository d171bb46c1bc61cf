#!/usr/bin/env python3
"""Draws the install throughput of a benchmark run, ours against the other tool's, as a small SVG.

    python3 bench/plot.py RESULTS.csv OUT.svg

Only the standard library: the machines this runs on have no plotting package.
"""
import csv
import math
import sys
from xml.sax.saxutils import escape

WIDTH, HEIGHT = 720, 360
LEFT, RIGHT, TOP, BOTTOM = 70, 20, 40, 110
OURS, THEIRS = "#2b6cb0", "#bbbbbb"


def throughput_rows(path):
    rows = []
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            data = float(row["bytes"])
            if data <= 0 or row["unit"] != "ms":
                continue
            mib = data / (1024 * 1024)
            rows.append((row["case"], row["ours_label"], mib / (float(row["ours"]) / 1000),
                         row["theirs_label"], mib / (float(row["theirs"]) / 1000)))
    return rows


def main(source, target):
    rows = throughput_rows(source)
    if not rows:
        print("plot.py: no install rows in", source)
        return
    values = [v for r in rows for v in (r[2], r[4])]
    top = max(values)
    low = min(values)
    logarithmic = top / max(low, 1e-9) > 50
    plot_h = HEIGHT - TOP - BOTTOM
    plot_w = WIDTH - LEFT - RIGHT

    if logarithmic:
        lo = 10 ** math.floor(math.log10(low))
        hi = 10 ** math.ceil(math.log10(top))
        def y(v):
            return TOP + plot_h * (1 - (math.log10(v) - math.log10(lo)) / (math.log10(hi) - math.log10(lo)))
        ticks = [10 ** e for e in range(int(math.log10(lo)), int(math.log10(hi)) + 1)]
    else:
        step = 10 ** math.floor(math.log10(top))
        hi = math.ceil(top / step) * step
        def y(v):
            return TOP + plot_h * (1 - v / hi)
        ticks = [i * step for i in range(int(hi / step) + 1)]
        lo = 0

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
           f'<text x="{WIDTH / 2}" y="18" text-anchor="middle" font-size="13">'
           f'Install throughput, MiB/s{" (log scale)" if logarithmic else ""}: AddLib against the other tool</text>']
    for t in ticks:
        ty = y(t) if t > 0 or not logarithmic else y(lo)
        label = f"{t:,.0f}" if t >= 1 else f"{t:g}"
        out.append(f'<line x1="{LEFT}" x2="{WIDTH - RIGHT}" y1="{ty:.1f}" y2="{ty:.1f}" stroke="#eeeeee"/>')
        out.append(f'<text x="{LEFT - 6}" y="{ty + 4:.1f}" text-anchor="end">{label}</text>')
    group_w = plot_w / len(rows)
    bar_w = group_w * 0.32
    base = y(lo) if logarithmic else y(0)
    for i, (case, ours_label, ours, theirs_label, theirs) in enumerate(rows):
        gx = LEFT + i * group_w + group_w * 0.16
        for j, (value, colour, label) in enumerate(((ours, OURS, ours_label), (theirs, THEIRS, theirs_label))):
            x = gx + j * bar_w
            top_y = y(max(value, lo if logarithmic else 0))
            out.append(f'<rect x="{x:.1f}" y="{top_y:.1f}" width="{bar_w - 2:.1f}" height="{base - top_y:.1f}" '
                       f'fill="{colour}"><title>{escape(label)}: {value:.0f} MiB/s</title></rect>')
            out.append(f'<text x="{x + bar_w / 2 - 1:.1f}" y="{top_y - 3:.1f}" text-anchor="middle" '
                       f'font-size="9">{value:.0f}</text>')
        words = case.split(": ")
        for k, line in enumerate(words):
            out.append(f'<text x="{LEFT + (i + 0.5) * group_w:.1f}" y="{base + 16 + 13 * k:.1f}" '
                       f'text-anchor="middle">{escape(line)}</text>')
        out.append(f'<text x="{LEFT + (i + 0.5) * group_w:.1f}" y="{base + 16 + 13 * len(words):.1f}" '
                   f'text-anchor="middle" font-size="9" fill="#666666">vs {escape(theirs_label)}</text>')
    legend_y = HEIGHT - 16
    out.append(f'<rect x="{LEFT}" y="{legend_y - 9}" width="10" height="10" fill="{OURS}"/>')
    out.append(f'<text x="{LEFT + 14}" y="{legend_y}">AddLib</text>')
    out.append(f'<rect x="{LEFT + 80}" y="{legend_y - 9}" width="10" height="10" fill="{THEIRS}"/>')
    out.append(f'<text x="{LEFT + 94}" y="{legend_y}">cp (as named under each pair)</text>')
    out.append(f'<line x1="{LEFT}" x2="{WIDTH - RIGHT}" y1="{base:.1f}" y2="{base:.1f}" stroke="black"/>')
    out.append("</svg>")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: plot.py RESULTS.csv OUT.svg")
    main(sys.argv[1], sys.argv[2])
