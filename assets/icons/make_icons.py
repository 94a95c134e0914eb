#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the Zelvora icon: KENO in yellow capitals on black with a few yellow dots.

Writes zelvora-32.xpm, zelvora-16.xpm and zelvora.svg beside this script (or into the
directory given with --out). The letters come from the tiny pixel fonts below, so the
icon is made here and nowhere else; rerun the script after changing them and commit the
results. With --check it only compares the files on disk with what it would write.
"""

import argparse
import pathlib
import sys

BLACK = "#000000"
YELLOW = "#FFFF00"
# A dark yellow drop shadow under each letter stroke, so the word stands off the dots.
SHADOW = "#808000"

# 6 x 9 letters with two-pixel strokes for the 32-pixel icon.
FONT_32 = {
    "K": ["##..##", "##..##", "##.##.", "####..", "###...", "####..", "##.##.", "##..##", "##..##"],
    "E": ["######", "######", "##....", "##....", "#####.", "##....", "##....", "######", "######"],
    "N": ["##..##", "###.##", "###.##", "######", "######", "##.###", "##.###", "##..##", "##..##"],
    "O": [".####.", "######", "##..##", "##..##", "##..##", "##..##", "##..##", "######", ".####."],
}

# 3 x 5 letters (N needs four columns) for the 16-pixel icon.
FONT_16 = {
    "K": ["#.#", "#.#", "##.", "#.#", "#.#"],
    "E": ["###", "#..", "##.", "#..", "###"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": ["###", "#.#", "#.#", "#.#", "###"],
}

# Where the scattered dots sit (left, top, side), clear of the word and of each other.
DOTS_32 = [
    (3, 3, 2),
    (12, 6, 2),
    (21, 2, 2),
    (27, 6, 2),
    (6, 25, 2),
    (16, 28, 2),
    (25, 24, 2),
    (29, 29, 2),
]
DOTS_16 = [(1, 1, 1), (7, 2, 1), (13, 1, 1), (3, 13, 1), (10, 14, 1), (14, 12, 1)]


def draw(size, font, word_top, dots):
    """Returns size rows of colour names, the word centred horizontally at word_top."""
    grid = [[BLACK] * size for _ in range(size)]
    glyphs = [font[ch] for ch in "KENO"]
    width = sum(len(g[0]) for g in glyphs) + len(glyphs) - 1
    x = (size - width) // 2
    strokes = []
    for glyph in glyphs:
        for dy, row in enumerate(glyph):
            for dx, cell in enumerate(row):
                if cell == "#":
                    strokes.append((x + dx, word_top + dy))
        x += len(glyph[0]) + 1
    stroke_set = set(strokes)
    if size >= 32:
        for sx, sy in strokes:
            if (sx + 1, sy + 1) not in stroke_set and sx + 1 < size and sy + 1 < size:
                grid[sy + 1][sx + 1] = SHADOW
    for sx, sy in strokes:
        grid[sy][sx] = YELLOW
    for left, top, side in dots:
        for yy in range(top, top + side):
            for xx in range(left, left + side):
                if grid[yy][xx] != BLACK:
                    raise ValueError(f"dot at {left},{top} touches the word")
                grid[yy][xx] = YELLOW
    return grid


def to_xpm(name, grid):
    colours = sorted({c for row in grid for c in row})
    if len(colours) > 16:
        raise ValueError("an icon may use at most 16 colours")
    keys = {c: k for c, k in zip(colours, ".#+@$%&*=-;>,')!")}
    size = len(grid)
    lines = [
        "/* XPM */",
        "/* Made by make_icons.py; edit the script, not this file. */",
        f"static const char *const {name}[] = {{",
        f'"{size} {size} {len(colours)} 1",',
    ]
    lines += [f'"{keys[c]} c {c}",' for c in colours]
    rows = ['"' + "".join(keys[c] for c in row) + '"' for row in grid]
    lines += [r + "," for r in rows[:-1]] + [rows[-1], "};"]
    return "\n".join(lines) + "\n"


def to_svg(grid):
    """One path per colour made of the pixel runs: crisp at any size, like the pixel art."""
    size = len(grid)
    runs = {}
    for y, row in enumerate(grid):
        x = 0
        while x < size:
            colour = row[x]
            end = x
            while end < size and row[end] == colour:
                end += 1
            if colour != BLACK:
                runs.setdefault(colour, []).append(f"M{x} {y}h{end - x}v1h{x - end}z")
            x = end
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size * 4}" height="{size * 4}" '
        f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">',
        "  <title>Zelvora</title>",
        f'  <rect width="{size}" height="{size}" fill="{BLACK}"/>',
    ]
    for colour in sorted(runs):
        parts.append(f'  <path fill="{colour}" d="{"".join(runs[colour])}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def outputs():
    big = draw(32, FONT_32, 12, DOTS_32)
    small = draw(16, FONT_16, 5, DOTS_16)
    return {
        "zelvora-32.xpm": to_xpm("zelvora_32", big),
        "zelvora-16.xpm": to_xpm("zelvora_16", small),
        "zelvora.svg": to_svg(big),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=pathlib.Path, default=pathlib.Path(__file__).resolve().parent)
    parser.add_argument(
        "--check", action="store_true", help="report files that differ from what the script draws"
    )
    args = parser.parse_args()
    stale = []
    for name, text in outputs().items():
        path = args.out / name
        if args.check:
            if not path.exists() or path.read_text() != text:
                stale.append(name)
        else:
            path.write_text(text)
    if stale:
        print("out of date, rerun make_icons.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
