#!/usr/bin/env python3
"""Prints the reference table of test_sun_moon_reference.cpp.

The reference is the apparent geocentric RA/Dec (true equator and equinox of
date) of the Sun and the Moon from `aa`, S. L. Moshier's Astronomical Almanac
(Debian package astronomical-almanac 5.6; planets and Moon fitted to JPL DE404).
`aa` is run with TDT set equal to UT, so that it evaluates its theory at the
same time argument as our series, which take UT as their time argument.

Run:  python3 make_aa_reference.py > table.inc   (needs the `aa` command)
"""
import os
import re
import subprocess
import sys
import tempfile
from datetime import datetime, timedelta

# lon (east), lat, height, temperature, pressure, tflag 0 (TDT = UT), deltaT.
AA_INI = "0.0\n0.0\n0.0\n12.0\n1010.0\n0\n0.0\n"
SUN, MOON = 0, 3

RA_RE = re.compile(r"Apparent:\s+R\.A\.\s+(\d+)h\s+(\d+)m\s+([\d.]+)s\s+(?:Dec\.|Declination)"
                   r"\s+([-+ ]?)\s*(\d+)d\s+(\d+)'\s+([\d.]+)\"")


def instants():
    # 60 instants from 1950 to 2050: the years step evenly, the day of the year
    # follows the golden ratio so that the seasons and the Moon's phases and
    # anomalies are all visited, at varied times of day.
    golden = (5 ** 0.5 - 1) / 2
    for i in range(60):
        day_of_year = int(((i * golden) % 1.0) * 365)
        t = datetime(1950 + (i * 100) // 59, 1, 1) + timedelta(days=day_of_year)
        yield t.replace(hour=(i * 7) % 24, minute=(i * 17) % 60)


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
            sra, sdec = run_aa(workdir, t, SUN)
            mra, mdec = run_aa(workdir, t, MOON)
            print(f"    {{{t.year}, {t.month}, {t.day}, {t.hour}, {t.minute}, "
                  f"{sra:.7f}, {sdec:.6f}, {mra:.7f}, {mdec:.6f}}},")


if __name__ == "__main__":
    main()
