#!/usr/bin/env python3
"""Fits three forms to the exact offsets E[H_n] - (alpha ln n - beta ln ln n)
and prints each form's prediction beside the measured offsets of
docs/splitting.md: geometric steps per decade, a + b/ln n, and
a + b/ln n + c ln ln n/ln n.

Usage: offset-forms.py EXACT.csv, the CSV of
  bst-heights --keys permutation --method split --from 1e3 --to 1e7 \\
      --per-decade 2 --trees 1 --csv EXACT.csv
(its exact_mean and asymptote columns; about four minutes on one core).
"""
import csv
import math
import sys

# Measured offsets and their standard errors (seed 11, and the sweep at 10^11).
MEASURED = {8: (-4.395, 0.016), 9: (-4.447, 0.036), 10: (-4.498, 0.128), 11: (-4.361, 0.164)}


def least_squares(columns, values):
    """The coefficients x minimising |A x - values|, A's columns given, by
    the normal equations (a few unknowns, well conditioned enough here)."""
    m = len(columns)
    a = [[sum(p * q for p, q in zip(columns[i], columns[j])) for j in range(m)] for i in range(m)]
    b = [sum(p * v for p, v in zip(columns[i], values)) for i in range(m)]
    for i in range(m):
        for j in range(i + 1, m):
            f = a[j][i] / a[i][i]
            a[j] = [x - f * y for x, y in zip(a[j], a[i])]
            b[j] -= f * b[i]
    x = [0.0] * m
    for i in reversed(range(m)):
        x[i] = (b[i] - sum(a[i][k] * x[k] for k in range(i + 1, m))) / a[i][i]
    return x


def main(path):
    with open(path, newline="", encoding="utf-8") as f:
        offsets = {int(r["n"]): float(r["exact_mean"]) - float(r["asymptote"]) for r in csv.DictReader(f)}
    decade = {k: offsets[10 ** k] for k in range(3, 8)}
    steps = [decade[k] - decade[k - 1] for k in range(4, 8)]
    print("steps per decade", " ".join(f"{s:.4f}" for s in steps),
          "ratios", " ".join(f"{steps[i + 1] / steps[i]:.3f}" for i in range(3)))

    ratio = steps[-1] / steps[-2]
    limit = decade[7] + steps[-1] * ratio / (1 - ratio)
    forms = {"geometric steps": lambda n: limit + (decade[7] - limit) * ratio ** (math.log10(n) - 7)}
    late = [n for n in offsets if n >= 10 ** 5]
    a, b = least_squares([[1.0] * len(late), [1 / math.log(n) for n in late]], [offsets[n] for n in late])
    forms["a + b/ln n"] = lambda n: a + b / math.log(n)
    wide = [n for n in offsets if n >= 10 ** 4]
    a3, b3, c3 = least_squares([[1.0] * len(wide), [1 / math.log(n) for n in wide],
                                [math.log(math.log(n)) / math.log(n) for n in wide]], [offsets[n] for n in wide])
    forms["three terms"] = lambda n: a3 + b3 / math.log(n) + c3 * math.log(math.log(n)) / math.log(n)
    print(f"geometric: ratio {ratio:.4f}, limit {limit:.4f}")
    print(f"a + b/ln n on 10^5..10^7: a {a:.4f}, b {b:.4f}")
    print(f"a + b/ln n + c ln ln n/ln n on 10^4..10^7: a {a3:.4f}, b {b3:.4f}, c {c3:.4f}")
    for name, form in forms.items():
        fitted = late if name != "three terms" else wide
        print(f"{name}: largest misfit {max(abs(form(n) - offsets[n]) for n in fitted):.4f}")
    print("| n | " + " | ".join(forms) + " | measured |")
    for k in range(8, 13):
        measured = MEASURED.get(k)
        cells = [f"{form(10 ** k):.3f}" for form in forms.values()]
        print(f"| 10^{k} | " + " | ".join(cells) + " | " + (f"{measured[0]} ± {measured[1]}" if measured else "") + " |")


if __name__ == "__main__":
    main(sys.argv[1])
