#!/usr/bin/env python3
"""Builds the observer window's city list Observer/latlngtz.txt from the time-zone
database that Debian ships in the package tzdata.

Every zone of zone.tab names a reference city with its coordinates; the city becomes
one entry of the list, grouped into regions by the zone's area (Africa, America, ...).
The standard offset of the zone (the smaller of its January and July offsets in the
reference year, so that zones with a negative summer rule such as Europe/Dublin give
their winter offset) is the zone text, and the zone's daylight-saving transitions in
the reference year pick the matching row of the window's daylight-saving rule table
(0 when none matches).

Layout of the output (Windows-1252 text, CR LF line ends):
    *Region
    City, Country          (a city line always holds a comma)
    latitude               (decimal degrees, north positive)
    longitude              (decimal degrees west-positive, 0..360)
    time zone              (hours east of UT)
    rule                   (daylight-saving rule index 0..12)

Usage: make_latlngtz.py [zoneinfo folder] [output file]
Defaults: /usr/share/zoneinfo and data/Observer/latlngtz.txt beside this script.
The output depends only on the tzdata files, so running it twice gives the same bytes.
"""
import calendar
import datetime as dt
import os
import sys
import zoneinfo

REFERENCE_YEAR = 2024

REGION_NAMES = {
    "Africa": "Africa",
    "America": "Americas",
    "Antarctica": "Antarctica",
    "Arctic": "Arctic",
    "Asia": "Asia",
    "Atlantic": "Atlantic Ocean",
    "Australia": "Australia",
    "Europe": "Europe",
    "Indian": "Indian Ocean",
    "Pacific": "Pacific Ocean",
}


def nth_weekday(year, month, weekday, n):
    """Date of the n-th (1-based) weekday (Mon=0) of a month; n=-1 for the last."""
    days = calendar.monthrange(year, month)[1]
    dates = [dt.date(year, month, d) for d in range(1, days + 1)
             if dt.date(year, month, d).weekday() == weekday]
    return dates[n - 1] if n > 0 else dates[n]


SUN, FRI, THU, SAT = 6, 4, 3, 5


def rule_dates(rule, y):
    """(start of summer time, end of summer time) of a rule row in year y."""
    table = {
        1: (nth_weekday(y, 3, SUN, 2), nth_weekday(y, 11, SUN, 1)),
        2: (nth_weekday(y, 3, SUN, -1), nth_weekday(y, 10, SUN, -1)),
        3: (nth_weekday(y, 10, SUN, -1), nth_weekday(y, 3, SUN, -1)),
        4: (nth_weekday(y, 10, SUN, 1), nth_weekday(y, 3, SUN, -1)),
        5: (nth_weekday(y, 10, SUN, 1), nth_weekday(y, 3, SUN, 3)),
        6: (nth_weekday(y, 4, FRI, -1), nth_weekday(y, 9, THU, -1)),
        7: (dt.date(y, 4, 1), dt.date(y, 10, 1)),
        8: (nth_weekday(y, 10, SAT, 2), nth_weekday(y, 3, SAT, 2)),
        11: (nth_weekday(y, 11, SUN, 1), nth_weekday(y, 1, SUN, -1)),
        12: (dt.date(y, 4, 1), nth_weekday(y, 10, SUN, -1)),
    }
    return table.get(rule)


def transitions(zone, year):
    """Local dates on which the zone enters and leaves summer time in `year`."""
    starts, ends = [], []
    t = dt.datetime(year, 1, 1, tzinfo=dt.timezone.utc)
    stop = dt.datetime(year + 1, 1, 1, tzinfo=dt.timezone.utc)
    prev = t.astimezone(zone).utcoffset()
    while t < stop:
        t += dt.timedelta(hours=1)
        off = t.astimezone(zone).utcoffset()
        if off != prev:
            local = t.astimezone(zone).date()
            (starts if off > prev else ends).append(local)
            prev = off
    return starts, ends


def dst_rule(zone):
    starts, ends = transitions(zone, REFERENCE_YEAR)
    if len(starts) != 1 or len(ends) != 1:
        return 0
    for rule in (1, 2, 3, 4, 5, 6, 7, 8, 11, 12):
        if rule_dates(rule, REFERENCE_YEAR) == (starts[0], ends[0]):
            return rule
    return 0


def standard_offset_hours(zone):
    jan = dt.datetime(REFERENCE_YEAR, 1, 15, 12, tzinfo=dt.timezone.utc).astimezone(zone)
    jul = dt.datetime(REFERENCE_YEAR, 7, 15, 12, tzinfo=dt.timezone.utc).astimezone(zone)
    return min(jan.utcoffset(), jul.utcoffset()).total_seconds() / 3600.0


def number_text(x):
    """Plain decimal text with '.' and no trailing zeros: 5.5, -3.5, 0, 5.75."""
    text = ("%.6f" % x).rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def parse_coord(text, degree_digits):
    """'+DDMM' / '+DDMMSS' (or DDD for longitudes) to signed decimal degrees."""
    sign = -1.0 if text[0] == "-" else 1.0
    body = text[1:]
    deg = int(body[:degree_digits])
    mins = int(body[degree_digits:degree_digits + 2])
    secs = int(body[degree_digits + 2:degree_digits + 4] or 0)
    return sign * (deg + mins / 60.0 + secs / 3600.0)


def split_coords(text):
    for i in range(1, len(text)):
        if text[i] in "+-":
            return text[:i], text[i:]
    raise ValueError("bad coordinates " + text)


def read_countries(folder):
    names = {}
    with open(os.path.join(folder, "iso3166.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, name = line.rstrip("\n").split("\t")[:2]
            names[code] = name
    return names


def city_name(zone_name, country):
    parts = zone_name.split("/")[1:]
    parts = [p.replace("_", " ") for p in reversed(parts)]
    return ", ".join(parts + [country])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/zoneinfo"
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "Observer", "latlngtz.txt")
    countries = read_countries(folder)
    regions = {}
    with open(os.path.join(folder, "zone.tab"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            code, coords, name = fields[0], fields[1], fields[2]
            area = name.split("/")[0]
            if area not in REGION_NAMES or "/" not in name:
                continue
            lat_text, lng_text = split_coords(coords)
            lat = parse_coord(lat_text, 2)
            east = parse_coord(lng_text, 3)
            west = -east
            if west < 0:
                west += 360.0
            zone = zoneinfo.ZoneInfo(name)
            entry = (city_name(name, countries.get(code, code)), round(lat, 4),
                     round(west, 4), number_text(standard_offset_hours(zone)), dst_rule(zone))
            regions.setdefault(REGION_NAMES[area], []).append(entry)

    lines = []
    for region in sorted(regions):
        lines.append("*" + region)
        for city, lat, west, tz, rule in sorted(regions[region]):
            lines += [city, number_text(lat), number_text(west), tz, str(rule)]
    data = ("\r\n".join(lines) + "\r\n").encode("cp1252", errors="replace")
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d regions, %d cities" % (out, len(regions), sum(len(v) for v in regions.values())))


if __name__ == "__main__":
    main()
