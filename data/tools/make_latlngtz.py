#!/usr/bin/env python3
"""Builds the observer window's city list Observer/latlngtz.txt from the time-zone
database that Debian ships in the package tzdata, and checks a shipped list against it.

Every zone of zone.tab names a reference city with its coordinates; the city becomes
one entry of the list, grouped into regions by the zone's area (Africa, America, ...).
The standard offset of the zone (the smaller of its January and July offsets in the
reference year, so that zones with a negative summer rule such as Europe/Dublin give
their winter offset) is the zone text, and the zone's daylight-saving transitions in
the reference year pick the row of the window's daylight-saving rule table that the
place keeps (0 when the place keeps no summer time or no row fits; see fitting_rule).

Layout of the output (Windows-1252 text, CR LF line ends):
    *Region
    City, Country          (a city line always holds a comma)
    latitude               (decimal degrees, north positive)
    longitude              (decimal degrees west-positive, 0..360)
    time zone              (hours east of UT)
    rule                   (daylight-saving rule index 0..12)

Usage: make_latlngtz.py [zoneinfo folder] [output file]
       make_latlngtz.py --check [zoneinfo folder] [city list]
Defaults: /usr/share/zoneinfo and data/Observer/latlngtz.txt beside this script.
The output depends only on the tzdata files, so running it twice gives the same bytes.
--check reads the list as the program does and compares every city (north and south)
with what the time-zone database says of its place: coordinates, standard offset,
whether the place keeps summer time and when. It prints each disagreement and exits
with status 1 when there is one.
"""
import calendar
import datetime as dt
import os
import sys
import zoneinfo

# The year whose clock changes stand for what a place keeps: the latest whole year of
# the installed database (Paraguay gave up its summer time in October 2024, Aysen in
# March 2025; from 2025 on neither changes its clocks).
REFERENCE_YEAR = 2025

# A row fits a place when each of the place's two clock changes falls within this many
# days of the row's. The table's southern rows are older than the 2007-2008 changes in
# Australia and New Zealand, which moved each end of summer time by one week; a
# tighter fit would call those places' summer time "Not Used", which it is not.
FIT_DAYS = 7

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

# The observer window's rule table, by index (row 0 is "Not Used").
RULE_TEXTS = [
    "0 - Not Used",
    "1 - 2nd Sun Mar to First Sun Nov",
    "2 - Last Sun Mar to Last Sun Oct",
    "3 - Last Sun Oct to Last Sun Mar",
    "4 - 1st Sun Oct to Last Sun Mar",
    "5 - 1st Sun Oct to 3rd Sun Mar",
    "6 - Last Fri Apr to Last Thur Sep",
    "7 - Apr 1 to Oct 1 ",
    "8 - 2nd Sat Oct to 2nd Sat Mar",
    "9 - Last Fri Apr to Last Thur Sep",
    "10 - 1st Sun Sept 8 to 1st Sun April 6",
    "11 - 1st Sun Nov to Last Sun Jan",
    "12 - April 1 to last Sun Oct",
]


def nth_weekday(year, month, weekday, n):
    """Date of the n-th (1-based) weekday (Mon=0) of a month; n=-1 for the last."""
    days = calendar.monthrange(year, month)[1]
    dates = [dt.date(year, month, d) for d in range(1, days + 1)
             if dt.date(year, month, d).weekday() == weekday]
    return dates[n - 1] if n > 0 else dates[n]


def weekday_on_or_after(year, month, day, weekday):
    d = dt.date(year, month, day)
    return d + dt.timedelta(days=(weekday - d.weekday()) % 7)


SUN, FRI, THU, SAT = 6, 4, 3, 5


def rule_dates(rule, y):
    """(start of summer time, end of summer time) of a rule row in year y; for a
    southern row the start lies late in the year and the end early in the same year."""
    table = {
        1: (nth_weekday(y, 3, SUN, 2), nth_weekday(y, 11, SUN, 1)),
        2: (nth_weekday(y, 3, SUN, -1), nth_weekday(y, 10, SUN, -1)),
        3: (nth_weekday(y, 10, SUN, -1), nth_weekday(y, 3, SUN, -1)),
        4: (nth_weekday(y, 10, SUN, 1), nth_weekday(y, 3, SUN, -1)),
        5: (nth_weekday(y, 10, SUN, 1), nth_weekday(y, 3, SUN, 3)),
        6: (nth_weekday(y, 4, FRI, -1), nth_weekday(y, 9, THU, -1)),
        7: (dt.date(y, 4, 1), dt.date(y, 10, 1)),
        8: (nth_weekday(y, 10, SAT, 2), nth_weekday(y, 3, SAT, 2)),
        9: (nth_weekday(y, 4, FRI, -1), nth_weekday(y, 9, THU, -1)),
        # The row's example dates (8 September, 6 April) are those of 2019, when the
        # change came on the first Sunday after the 1st of the month.
        10: (weekday_on_or_after(y, 9, 2, SUN), weekday_on_or_after(y, 4, 2, SUN)),
        11: (nth_weekday(y, 11, SUN, 1), nth_weekday(y, 1, SUN, -1)),
        12: (dt.date(y, 4, 1), nth_weekday(y, 10, SUN, -1)),
    }
    return table.get(rule)


def offset_at(zone, t):
    return t.astimezone(zone).utcoffset()


def transitions(zone, year):
    """Local dates on which the zone enters and leaves summer time in `year`: the date
    the clocks show just before they change (a change at midnight belongs to the new
    day, as the rules name it)."""
    starts, ends = [], []
    t = dt.datetime(year, 1, 1, tzinfo=dt.timezone.utc)
    stop = dt.datetime(year + 1, 1, 1, tzinfo=dt.timezone.utc)
    prev = offset_at(zone, t)
    step = dt.timedelta(hours=1)
    while t < stop:
        nxt = t + step
        off = offset_at(zone, nxt)
        if off != prev:
            lo, hi = t, nxt  # the change lies in (lo, hi]
            while hi - lo > dt.timedelta(minutes=1):
                mid = lo + (hi - lo) / 2
                if offset_at(zone, mid) == prev:
                    lo = mid
                else:
                    hi = mid
            local = (hi + prev).replace(tzinfo=None).date()
            (starts if off > prev else ends).append(local)
            prev = off
        t = nxt
    return starts, ends


def fitting_rule(starts, ends, year=REFERENCE_YEAR):
    """The row the place keeps: the one whose start and end each lie within FIT_DAYS of
    the place's, the closest when several do (the lower index on a tie); 0 when the
    place does not change its clocks exactly twice a year or no row fits."""
    if len(starts) != 1 or len(ends) != 1:
        return 0
    best, best_distance = 0, None
    for rule in range(1, len(RULE_TEXTS)):
        rule_start, rule_end = rule_dates(rule, year)
        ds = abs((starts[0] - rule_start).days)
        de = abs((ends[0] - rule_end).days)
        if ds > FIT_DAYS or de > FIT_DAYS:
            continue
        if best_distance is None or ds + de < best_distance:
            best, best_distance = rule, ds + de
    return best


def dst_rule(zone):
    return fitting_rule(*transitions(zone, REFERENCE_YEAR))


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


def read_entries(folder):
    """Region name -> sorted list of (city, lat, west, zone text, rule, zone name)."""
    zoneinfo.reset_tzpath([folder])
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
                     round(west, 4), number_text(standard_offset_hours(zone)), dst_rule(zone),
                     name)
            regions.setdefault(REGION_NAMES[area], []).append(entry)
    return {region: sorted(entries) for region, entries in regions.items()}


def generate(folder, out):
    regions = read_entries(folder)
    lines = []
    for region in sorted(regions):
        lines.append("*" + region)
        for city, lat, west, tz, rule, _ in regions[region]:
            lines += [city, number_text(lat), number_text(west), tz, str(rule)]
    data = ("\r\n".join(lines) + "\r\n").encode("cp1252", errors="replace")
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d regions, %d cities" % (out, len(regions), sum(len(v) for v in regions.values())))


def read_city_list(path):
    """(region, city, lat text, lng text, zone text, rule text) of every city of a city
    list, read as the observer window reads it."""
    with open(path, "rb") as f:
        lines = f.read().decode("cp1252").replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    cities, region, i = [], None, 0
    while i < len(lines):
        if lines[i].startswith("*"):
            region = lines[i][1:]
            i += 1
        elif "," in lines[i] and i + 4 < len(lines):
            cities.append((region,) + tuple(lines[i:i + 5]))
            i += 5
        else:
            raise ValueError("%s line %d: not a region or a city: %r" % (path, i + 1, lines[i]))
    return cities


def describe(dates):
    return ", ".join(d.isoformat() for d in dates) or "none"


def check(folder, path):
    """Compares every city of the list at `path` with the time-zone database."""
    zoneinfo.reset_tzpath([folder])
    zones = {}
    for region, entries in read_entries(folder).items():
        for city, lat, west, tz, rule, name in entries:
            zones[city] = (region, lat, west, name)
    problems, unfitted, kept = [], [], {}
    listed = read_city_list(path)
    for region, city, lat_text, lng_text, tz_text, rule_text in listed:
        where = "%s / %s" % (region, city)
        if city not in zones:
            problems.append("%s: no zone of the time-zone database has this city" % where)
            continue
        zone_region, lat, west, name = zones[city]
        zone = zoneinfo.ZoneInfo(name)
        if zone_region != region:
            problems.append("%s: the database puts it in %s" % (where, zone_region))
        if abs(float(lat_text) - lat) > 1e-3 or abs(float(lng_text) - west) > 1e-3:
            problems.append("%s: at %s, %s; the database says %s, %s (%s)"
                            % (where, lat_text, lng_text, lat, west, name))
        if float(tz_text) != standard_offset_hours(zone):
            problems.append("%s: zone %s; the database's standard offset is %s (%s)"
                            % (where, tz_text, number_text(standard_offset_hours(zone)), name))
        rule = int(rule_text)
        starts, ends = transitions(zone, REFERENCE_YEAR)
        changes = "summer time %s to %s" % (describe(starts), describe(ends))
        if rule < 0 or rule >= len(RULE_TEXTS):
            problems.append("%s: rule %d is not in the table" % (where, rule))
            continue
        if rule == 0:
            if starts or ends:
                if fitting_rule(starts, ends) != 0:
                    problems.append("%s: rule 0, but %s (%s) is row %r"
                                    % (where, changes, name, RULE_TEXTS[fitting_rule(starts, ends)]))
                else:
                    unfitted.append("%s: %s (%s)" % (where, changes, name))
            continue
        kept.setdefault(rule, []).append(city)
        if not starts or not ends:
            problems.append("%s: rule %r, but %s keeps no summer time in %d"
                            % (where, RULE_TEXTS[rule], name, REFERENCE_YEAR))
            continue
        rule_start, rule_end = rule_dates(rule, REFERENCE_YEAR)
        if (len(starts) != 1 or len(ends) != 1
                or abs((starts[0] - rule_start).days) > FIT_DAYS
                or abs((ends[0] - rule_end).days) > FIT_DAYS):
            problems.append("%s: rule %r (%s to %s), but %s (%s)"
                            % (where, RULE_TEXTS[rule], rule_start, rule_end, changes, name))
        elif fitting_rule(starts, ends) != rule:
            problems.append("%s: rule %r, but row %r fits %s (%s) closer"
                            % (where, RULE_TEXTS[rule], RULE_TEXTS[fitting_rule(starts, ends)],
                               changes, name))
    listed_names = {entry[1] for entry in listed}
    for city in sorted(set(zones) - listed_names):
        problems.append("%s: in the time-zone database, missing from the list" % city)

    print("%s: %d cities checked against the time-zone database in %s (%d)"
          % (path, len(listed), folder, REFERENCE_YEAR))
    for rule in sorted(kept):
        print("  row %r: %d cities" % (RULE_TEXTS[rule], len(kept[rule])))
    print("  places that change their clocks but fit no row (rule 0): %d" % len(unfitted))
    for line in unfitted:
        print("    " + line)
    for line in problems:
        print("DISAGREES " + line)
    print("%d disagreements" % len(problems))
    return 1 if problems else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    checking = bool(args) and args[0] == "--check"
    if checking:
        args = args[1:]
    folder = args[0] if len(args) > 0 else "/usr/share/zoneinfo"
    path = args[1] if len(args) > 1 else os.path.join(here, "..", "Observer", "latlngtz.txt")
    if checking:
        sys.exit(check(folder, path))
    generate(folder, path)


if __name__ == "__main__":
    main()
