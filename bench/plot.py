#!/usr/bin/env python3
"""Draws the plots of a benchmark run as small SVGs: the install throughput, ours against the other
tool's, and, where the run measured it, the time of install and uninstall against the number of
files on log axes, ours against cp and rm.

    python3 bench/plot.py RESULTS.csv OUT.svg [SCALING.svg]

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


def scaling_series(path):
    """{label: [(files, ms)]} from the rows "scale: add N files" and "scale: uninstall N files"."""
    series = {}
    with open(path, newline="") as f:
        for row in csv.DictReader(f):
            if not row["case"].startswith("scale: ") or row["unit"] != "ms":
                continue
            files = int(row["note"].split(" ")[0])
            for label, value in ((row["ours_label"], row["ours"]), (row["theirs_label"], row["theirs"])):
                series.setdefault(label, []).append((files, float(value)))
    return {label: sorted(points) for label, points in series.items()}


SERIES_STYLE = {
    "AddLib": ("#2b6cb0", ""),
    "cp -r": ("#2b6cb0", "5,4"),
    "UninstallLibs": ("#c05621", ""),
    "rm -rf": ("#c05621", "5,4"),
}


def scaling_plot(source, target):
    series = scaling_series(source)
    if not series:
        print("plot.py: no scaling rows in", source)
        return
    xs = [x for points in series.values() for x, _ in points]
    ys = [y for points in series.values() for _, y in points]
    x_lo, x_hi = 10 ** math.floor(math.log10(min(xs))), 10 ** math.ceil(math.log10(max(xs)))
    y_lo, y_hi = 10 ** math.floor(math.log10(min(ys))), 10 ** math.ceil(math.log10(max(ys)))
    left, right, top, bottom = 70, 150, 40, 50
    plot_w, plot_h = WIDTH - left - right, HEIGHT - top - bottom

    def px(v):
        return left + plot_w * (math.log10(v) - math.log10(x_lo)) / (math.log10(x_hi) - math.log10(x_lo))

    def py(v):
        return top + plot_h * (1 - (math.log10(v) - math.log10(y_lo)) / (math.log10(y_hi) - math.log10(y_lo)))

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" '
           f'font-family="sans-serif" font-size="11">',
           f'<rect width="{WIDTH}" height="{HEIGHT}" fill="white"/>',
           f'<text x="{(left + WIDTH - right) / 2}" y="18" text-anchor="middle" font-size="13">'
           f'Time against the number of files (log axes): ours against cp and rm</text>']
    for e in range(int(math.log10(y_lo)), int(math.log10(y_hi)) + 1):
        y = py(10 ** e)
        out.append(f'<line x1="{left}" x2="{left + plot_w}" y1="{y:.1f}" y2="{y:.1f}" stroke="#eeeeee"/>')
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end">{10 ** e:,} ms</text>')
    for e in range(int(math.log10(x_lo)), int(math.log10(x_hi)) + 1):
        x = px(10 ** e)
        out.append(f'<line x1="{x:.1f}" x2="{x:.1f}" y1="{top}" y2="{top + plot_h}" stroke="#eeeeee"/>')
        out.append(f'<text x="{x:.1f}" y="{top + plot_h + 16}" text-anchor="middle">{10 ** e:,}</text>')
    out.append(f'<text x="{left + plot_w / 2}" y="{HEIGHT - 12}" text-anchor="middle">files</text>')
    out.append(f'<rect x="{left}" y="{top}" width="{plot_w}" height="{plot_h}" fill="none" stroke="black"/>')
    for i, (label, points) in enumerate(sorted(series.items(), key=lambda item: list(SERIES_STYLE).index(item[0])
                                               if item[0] in SERIES_STYLE else 99)):
        colour, dash = SERIES_STYLE.get(label, ("#555555", ""))
        dashed = f' stroke-dasharray="{dash}"' if dash else ""
        path = " ".join(f"{px(x):.1f},{py(y):.1f}" for x, y in points)
        out.append(f'<polyline points="{path}" fill="none" stroke="{colour}" stroke-width="2"'
                   f'{dashed}/>')
        for x, y in points:
            out.append(f'<circle cx="{px(x):.1f}" cy="{py(y):.1f}" r="3" fill="{colour}">'
                       f'<title>{escape(label)}: {x:,} files, {y:.0f} ms</title></circle>')
        ly = top + 14 + 18 * i
        lx = left + plot_w + 12
        out.append(f'<line x1="{lx}" x2="{lx + 24}" y1="{ly - 4}" y2="{ly - 4}" stroke="{colour}" stroke-width="2"'
                   f'{dashed}/>')
        out.append(f'<text x="{lx + 30}" y="{ly}">{escape(label)}</text>')
    # A line of slope one: what linear growth looks like on these axes.
    x0 = min(xs)
    y0 = min(ys)
    x1 = min(max(xs), x0 * y_hi / y0)
    out.append(f'<line x1="{px(x0):.1f}" y1="{py(y0):.1f}" x2="{px(x1):.1f}" y2="{py(y0 * x1 / x0):.1f}" '
               f'stroke="#999999" stroke-dasharray="1,3"/>')
    out.append(f'<text x="{left + plot_w + 12}" y="{top + 14 + 18 * len(series)}" fill="#666666">'
               f'.... linear</text>')
    out.append("</svg>")
    with open(target, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: plot.py RESULTS.csv OUT.svg [SCALING.svg]")
    main(sys.argv[1], sys.argv[2])
    if len(sys.argv) == 4:
        scaling_plot(sys.argv[1], sys.argv[3])
