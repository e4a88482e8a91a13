"""The balance report's figures: reading runs.csv and the 95 % intervals every figure carries.

Shared by the page (balance_report.py) and the targets check (balance_check.py), so a number
the check holds against a target is the number the page shows.

- rates: the Wilson score interval;
- medians: the distribution-free interval between two order statistics (the ranks a binomial
  with p = 1/2 puts 95 % between), which needs no assumption about the shape of the times;
- means: the normal interval, mean +- 1.96 standard errors.
"""
import csv
import functools
import math
import statistics
from collections import defaultdict

RUN_END = 1200.0  # a cleared run lasts twenty minutes
CLEAR_BONUS = 600  # the gold the results screen adds to a cleared run
Z95 = 1.959963984540054


class RunsError(ValueError):
    """A runs.csv that cannot be read as the balance command writes it."""


class Figure:
    """An estimate with its 95 % interval and the number of runs (or records) it rests on. The
    interval bounds are None when n is too small for one (a median of 5 or fewer values)."""

    def __init__(self, value, lo, hi, n, what=""):
        self.value, self.lo, self.hi, self.n, self.what = value, lo, hi, n, what

    def defined(self):
        return self.n > 0 and self.value is not None and not math.isnan(self.value)

    def text(self, scale=1.0, decimals=2, unit=""):
        if not self.defined():
            return f"- (n={self.n})"

        def f(v):
            return f"{v * scale:.{decimals}f}"

        if self.lo is None:
            return f"{f(self.value)}{unit} [too few for an interval] n={self.n}"
        return f"{f(self.value)}{unit} [{f(self.lo)}, {f(self.hi)}] n={self.n}"


def wilson(hits, n):
    if n <= 0:
        return Figure(float("nan"), None, None, 0, "rate")
    p = hits / n
    z2 = Z95 * Z95
    centre = (p + z2 / (2 * n)) / (1 + z2 / n)
    half = Z95 * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n)) / (1 + z2 / n)
    return Figure(p, max(0.0, centre - half), min(1.0, centre + half), n, "rate")


@functools.lru_cache(maxsize=None)
def median_ranks(n):
    """The 1-based ranks (l, u) of the order statistics that hold the median with at least 95 %
    confidence, or None when n is too small for any pair to."""
    if n < 6:
        return None
    if n > 1000:
        # The normal approximation of the binomial: exact enough and without huge sums.
        half = Z95 * math.sqrt(n) / 2
        lo = max(1, int(math.floor(n / 2 - half)))
        return lo, n - lo + 1
    # The largest l with P(X < l) <= 2.5 % for X ~ Binomial(n, 1/2): then [x_(l), x_(n-l+1)]
    # covers the median at least 95 % of the time. Counted exactly, in whole numbers.
    lo, below, limit = 1, 1 + n, 0.025 * 2 ** n  # below: the ways to have at most `lo` hits
    while below <= limit:
        lo += 1
        below += math.comb(n, lo)
    return lo, n - lo + 1


def median_figure(values):
    xs = sorted(values)
    n = len(xs)
    if n == 0:
        return Figure(float("nan"), None, None, 0, "median")
    ranks = median_ranks(n)
    lo, hi = (xs[ranks[0] - 1], xs[ranks[1] - 1]) if ranks else (None, None)
    return Figure(statistics.median(xs), lo, hi, n, "median")


def mean_figure(values):
    n = len(values)
    if n == 0:
        return Figure(float("nan"), None, None, 0, "mean")
    m = statistics.fmean(values)
    if n < 2:
        return Figure(m, None, None, n, "mean")
    half = Z95 * statistics.stdev(values) / math.sqrt(n)
    return Figure(m, m - half, m + half, n, "mean")


NEEDED = ["seed", "character", "map", "hard", "bot", "survived_seconds", "cleared", "level", "gold"]


def _number(row, column, line, convert=float, default=0):
    text = row.get(column)
    if text is None or text == "":
        return default
    try:
        v = convert(text)
    except ValueError:
        raise RunsError(f"line {line}: {column} is not a number: {text!r}") from None
    if isinstance(v, float) and not math.isfinite(v):
        raise RunsError(f"line {line}: {column} is not a finite number: {text!r}")
    return v


def _times(row, column, line):
    text = row.get(column) or ""
    out = []
    for t in text.split(";"):
        if t:
            try:
                v = float(t)
            except ValueError:
                raise RunsError(f"line {line}: {column} holds {t!r}, not a time in seconds") from None
            if not math.isfinite(v):
                raise RunsError(f"line {line}: {column} holds {t!r}, not a time in seconds")
            out.append(v)
    return out


def read_runs(path):
    """The runs of a runs.csv as dictionaries with their numbers read; RunsError names the first
    line or column that is not as the balance command writes it."""
    try:
        f = open(path, newline="", encoding="utf-8")
    except OSError as e:
        raise RunsError(f"cannot open it: {e.strerror}") from None
    with f:
        try:
            reader = csv.DictReader(f)
            fields = reader.fieldnames or []
            missing = [c for c in NEEDED if c not in fields]
            if missing:
                raise RunsError("not a balance runs.csv: missing columns " + ", ".join(missing))
            damage_columns = [c for c in fields if c.startswith("damage_")]
            runs = []
            for line, row in enumerate(reader, start=2):
                if None in row or any(v is None for v in row.values()):
                    raise RunsError(f"line {line}: {len(fields)} columns expected")
                r = dict(row)
                r["hard"] = row["hard"] == "1"
                r["cleared"] = row["cleared"] == "1"
                r["survived_seconds"] = _number(row, "survived_seconds", line)
                r["level"] = _number(row, "level", line, int, 1)
                r["gold"] = _number(row, "gold", line)
                r["gold_bonus"] = _number(row, "gold_with_clear_bonus", line, float,
                                          r["gold"] + (CLEAR_BONUS if r["cleared"] else 0))
                r["levelups"] = _times(row, "levelup_times", line)
                r["falls"] = _times(row, "death_times", line)
                r["causes"] = [c for c in (row.get("death_causes") or "").split(";") if c]
                r["killed_by"] = row.get("killed_by") or ""
                r["damage"] = {c[len("damage_"):]: _number(row, c, line) for c in damage_columns}
                held = row.get("weapons")
                # Older tables have no list of held weapons: a weapon that dealt damage was held.
                r["held"] = (set(w.split(":")[0] for w in held.split(";") if w) if held is not None
                             else {k for k, d in r["damage"].items() if d > 0})
                r["start_weapon"] = row.get("start_weapon") or ""
                runs.append(r)
        except csv.Error as e:
            raise RunsError(f"not a CSV table: {e}") from None
        except UnicodeDecodeError:
            raise RunsError("not a CSV table: not UTF-8 text") from None
    return runs, [c[len("damage_"):] for c in damage_columns]


def mode_name(run):
    return run["map"] + (" hard" if run["hard"] else "")


def groups(runs, key):
    out = defaultdict(list)
    for r in runs:
        out[key(r)].append(r)
    return dict(sorted(out.items()))


def survived_minutes(r):
    return (RUN_END if r["cleared"] else r["survived_seconds"]) / 60.0


def levelup_gaps(r):
    """(minute of the level-up, seconds since the one before or since the start)."""
    out = []
    last = 0.0
    for t in r["levelups"]:
        out.append((int(t // 60), t - last))
        last = t
    return out


def total_damage(r):
    return sum(r["damage"].values())


def picked(r, weapon):
    """A weapon the player took: held at the end and not the hero's starting weapon."""
    return weapon in r["held"] and weapon != r["start_weapon"]


def damage_shares(runs, weapon):
    """The weapon's share of each run's damage, in the runs that held it and dealt any."""
    return [r["damage"].get(weapon, 0.0) / total_damage(r) for r in runs
            if weapon in r["held"] and total_damage(r) > 0]


# The measures a target or a table cell reads from a set of runs. Each gives a Figure.
def measure(name, runs, params=None):
    p = params or {}
    if name == "clear_rate":
        return wilson(sum(r["cleared"] for r in runs), len(runs))
    if name == "failure_rate":
        return wilson(sum(not r["cleared"] for r in runs), len(runs))
    if name == "mean_survival_minutes":
        f = mean_figure([survived_minutes(r) for r in runs])
        # No run lives less than 0 or more than the clear: the interval stays within.
        if f.lo is not None:
            f.lo, f.hi = max(0.0, f.lo), min(RUN_END / 60.0, f.hi)
        return f
    if name == "median_survival_minutes":
        return median_figure([survived_minutes(r) for r in runs])
    if name == "fall_before_rate":
        limit = 60.0 * float(p.get("minute", 1))
        return wilson(sum(1 for r in runs if r["falls"] and r["falls"][0] < limit), len(runs))
    if name == "levelup_gap_seconds":
        minute = int(p["minute"])
        return median_figure([g for r in runs for m, g in levelup_gaps(r) if m == minute])
    if name == "pick_rate":
        weapon = p["weapon"]
        eligible = [r for r in runs if r["start_weapon"] != weapon]
        return wilson(sum(1 for r in eligible if picked(r, weapon)), len(eligible))
    if name == "damage_share":
        return median_figure(damage_shares(runs, p["weapon"]))
    raise KeyError(name)


MEASURES = {
    "clear_rate": "share of runs cleared",
    "failure_rate": "share of runs not cleared",
    "mean_survival_minutes": "mean minutes lived (a clear counts 20)",
    "median_survival_minutes": "median minute of death (a clear counts 20)",
    "fall_before_rate": "share of runs whose first fall comes before the minute",
    "levelup_gap_seconds": "median seconds between level-ups ending in the minute",
    "pick_rate": "share of runs that took the weapon (heroes starting with it left out)",
    "damage_share": "median share of a run's damage, in runs holding the weapon",
}
