#!/usr/bin/env python3
"""Prints the century table of test_planets.cpp.

The reference is the apparent geocentric RA/Dec (true equator and equinox of
date) of Mercury to Neptune from `aa`, S. L. Moshier's Astronomical Almanac
(Debian package astronomical-almanac 5.6; planets fitted to JPL DE404), the
"Apparent:" line of its report. `aa` is run with input time UT (it applies its
own TT - UT), at longitude 0, latitude 45.

Run:  python3 make_planet_reference.py > table.inc   (needs the `aa` command)
"""
import os
import re
import subprocess
import sys
import tempfile
from datetime import datetime, timedelta

# lon (east), lat, height, temperature, pressure, tflag 2 (input is UT), deltaT 0 (computed).
AA_INI = "0.0\n45.0\n0.0\n12.0\n1010.0\n2\n0.0\n"
# aa's body numbers of Mercury, Venus, Mars, Jupiter, Saturn, Uranus, Neptune,
# in the order of the program's planet codes 0..6.
AA_BODIES = [1, 2, 4, 5, 6, 7, 8]

RA_RE = re.compile(r"Apparent:\s+R\.A\.\s+(\d+)h\s+(\d+)m\s+([\d.]+)s\s+(?:Dec\.|Declination)"
                   r"\s+([-+ ]?)\s*(\d+)d\s+(\d+)'\s+([\d.]+)\"")


def instants():
    # 50 instants from 1950 to 2050: the years step evenly, the day of the year
    # follows the golden ratio, so that every planet is seen at many
    # elongations, at varied times of day.
    golden = (5 ** 0.5 - 1) / 2
    for i in range(50):
        day_of_year = int(((i * golden) % 1.0) * 365)
        t = datetime(1950 + (i * 100) // 49, 1, 1) + timedelta(days=day_of_year)
        yield t.replace(hour=(i * 5) % 24, minute=(i * 13) % 60)


def run_aa(workdir, t, body):
    answers = f"{t.year}\n{t.month}\n{t.day}\n{t.hour}\n{t.minute}\n{t.second}\n1\n1\n{body}\n"
    out = subprocess.run(["aa"], input=answers, capture_output=True, text=True, cwd=workdir,
                         timeout=30).stdout
    m = RA_RE.search(out)
    if not m:
        sys.exit(f"no apparent place for body {body} at {t}:\n{out}")
    h, mi, s, sign, d, dm, ds = m.groups()
    ra = int(h) + int(mi) / 60 + float(s) / 3600
    dec = int(d) + int(dm) / 60 + float(ds) / 3600
    if sign.strip() == "-":
        dec = -dec
    return ra, dec


def main():
    with tempfile.TemporaryDirectory() as workdir:
        with open(os.path.join(workdir, "aa.ini"), "w") as f:
            f.write(AA_INI)
        for t in instants():
            for code, body in enumerate(AA_BODIES):
                ra, dec = run_aa(workdir, t, body)
                print(f"    {{{t.year}, {t.month}, {t.day}, {t.hour}, {t.minute}, {code}, "
                      f"{ra:.8f}, {dec:.7f}}},")


if __name__ == "__main__":
    main()
