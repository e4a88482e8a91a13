#!/usr/bin/env python3
"""Holds a balance report's runs against targets: `tarnwick balance --check TARGETS.json` runs it.

    balance_check.py TARGETS_JSON RUNS_CSV

Prints every target held or missed with the figures and their 95 % intervals, and a last line
naming each target missed. Exit codes: 0 every target held, 1 some missed, 2 the targets file or
the CSV cannot be read (the message says what is wrong).

A targets file is a JSON object with "targets", a list of objects each with "id", "title",
"rule" (the rule in words) and "kind":
- "range": for each group of runs ("per" keys), the measure's estimate lies in
  "estimate_within" [lo, hi] and, if given, its whole interval in "interval_within";
- "band": for each group, every member of "across" (a hero) has an estimate inside
  [band[0] * m - slack, band[1] * m + slack], m the median member's estimate; "judge" is
  "estimate" (the estimate inside), "interval_overlaps" (missed only when the whole interval is
  outside) or "interval_inside";
- "order": along "steps" ("map" in "maps_in_order", "hard" from normal to hard), each step's
  estimate is at most the one before plus "tolerance" (below it when "strict").
Runs are chosen by "bot" or "bots" and "select" ({"map": ..., "hard": ...}); "per" and
"across" take "bot", "character", "map", "hard", and for the measures that need them "minute"
(over "minutes" [first, last]) and "weapon" (every weapon of the table).
"""
import json
import math
import statistics
import sys

import balance_stats as bs

KINDS = ("range", "band", "order")
KEYS = ("bot", "character", "map", "hard")
JUDGES = ("estimate", "interval_overlaps", "interval_inside")
# How a measure's numbers are shown: scale, decimals, unit.
SHOWN = {
    "clear_rate": (100, 0, "%"), "failure_rate": (100, 0, "%"), "fall_before_rate": (100, 0, "%"),
    "pick_rate": (100, 0, "%"), "damage_share": (100, 1, "%"),
    "mean_survival_minutes": (1, 1, " min"), "median_survival_minutes": (1, 1, " min"),
    "levelup_gap_seconds": (1, 0, " s"),
}


class TargetsError(ValueError):
    pass


def _pair(t, key, where):
    v = t.get(key)
    if v is None:
        return None
    if (not isinstance(v, list) or len(v) != 2 or not all(isinstance(x, (int, float)) and not isinstance(x, bool)
                                                          and math.isfinite(x) for x in v) or v[0] > v[1]):
        raise TargetsError(f"{where}: \"{key}\" must be [low, high], two numbers with low <= high")
    return float(v[0]), float(v[1])


def _number(t, key, where, default):
    v = t.get(key, default)
    if not isinstance(v, (int, float)) or isinstance(v, bool) or not math.isfinite(v):
        raise TargetsError(f"{where}: \"{key}\" must be a number")
    return float(v)


def read_targets(path):
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except OSError as e:
        raise TargetsError(f"cannot open it: {e.strerror}") from None
    except (json.JSONDecodeError, UnicodeDecodeError) as e:
        raise TargetsError(f"not JSON: {e}") from None
    if not isinstance(doc, dict) or not isinstance(doc.get("targets"), list) or not doc["targets"]:
        raise TargetsError("a targets file is an object with a non-empty list \"targets\"")
    maps = doc.get("maps_in_order", [])
    if not isinstance(maps, list) or not all(isinstance(m, str) for m in maps):
        raise TargetsError("\"maps_in_order\" must be a list of map codes")
    _number(doc, "min_runs", "the file", 1)
    seen = set()
    for i, t in enumerate(doc["targets"]):
        where = f"target {i + 1}"
        if not isinstance(t, dict):
            raise TargetsError(f"{where} is not an object")
        if not isinstance(t.get("id"), str) or not t["id"]:
            raise TargetsError(f"{where} has no \"id\"")
        where = f"target {t['id']}"
        if t["id"] in seen:
            raise TargetsError(f"{where}: the id is used twice")
        seen.add(t["id"])
        for key in ("title", "rule"):
            if not isinstance(t.get(key), str) or not t[key]:
                raise TargetsError(f"{where} has no \"{key}\" (the target in words)")
        if t.get("kind") not in KINDS:
            raise TargetsError(f"{where}: \"kind\" must be one of {', '.join(KINDS)}")
        if t.get("measure") not in bs.MEASURES:
            raise TargetsError(f"{where}: \"measure\" must be one of {', '.join(bs.MEASURES)}")
        bots = t.get("bots", [t["bot"]] if "bot" in t else None)
        if not isinstance(bots, list) or not bots or not all(isinstance(b, str) for b in bots):
            raise TargetsError(f"{where}: name the runs' \"bot\" or \"bots\"")
        per = t.get("per", [])
        allowed = KEYS + ("minute", "weapon")
        if not isinstance(per, list) or not all(p in allowed for p in per):
            raise TargetsError(f"{where}: \"per\" takes {', '.join(allowed)}")
        if t["measure"] == "levelup_gap_seconds" and "minute" not in per:
            raise TargetsError(f"{where}: level-up gaps are read per \"minute\"")
        if t["measure"] in ("pick_rate", "damage_share") and "weapon" not in per:
            raise TargetsError(f"{where}: {t['measure']} is read per \"weapon\"")
        if "minute" in per:
            m = _pair(t, "minutes", where)
            if m is None:
                raise TargetsError(f"{where}: per minute needs \"minutes\": [first, last]")
        params = t.get("params", {})
        if not isinstance(params, dict) or not all(isinstance(v, (int, float)) and not isinstance(v, bool)
                                                   and math.isfinite(v) for v in params.values()):
            raise TargetsError(f"{where}: \"params\" must be an object of numbers (such as {{\"minute\": 1}})")
        select = t.get("select", {})
        if not isinstance(select, dict) or not all(k in ("map", "hard", "character") for k in select):
            raise TargetsError(f"{where}: \"select\" takes map, hard and character")
        if t["kind"] == "range":
            if _pair(t, "estimate_within", where) is None and "roles" not in t:
                raise TargetsError(f"{where}: a range target needs \"estimate_within\" (or \"roles\")")
            _pair(t, "interval_within", where)
            if "roles" in t:
                roles, owned = t["roles"], t.get("weapon_roles")
                if not isinstance(roles, dict) or not isinstance(owned, dict):
                    raise TargetsError(f"{where}: \"roles\" and \"weapon_roles\" must be objects")
                for r in roles:
                    _pair(roles, r, f"{where}, role {r}")
                for w, r in owned.items():
                    if r not in roles:
                        raise TargetsError(f"{where}: {w}'s role \"{r}\" is not in \"roles\"")
        elif t["kind"] == "band":
            if t.get("across") not in KEYS:
                raise TargetsError(f"{where}: \"across\" must be one of {', '.join(KEYS)}")
            if _pair(t, "band", where) is None:
                raise TargetsError(f"{where}: a band target needs \"band\": [low, high] (times the median)")
            _number(t, "slack", where, 0)
            if t.get("judge", "estimate") not in JUDGES:
                raise TargetsError(f"{where}: \"judge\" must be one of {', '.join(JUDGES)}")
        else:
            steps = t.get("steps")
            if not isinstance(steps, list) or not steps or not all(s in ("map", "hard") for s in steps):
                raise TargetsError(f"{where}: \"steps\" takes \"map\" and \"hard\"")
            if "map" in steps and len(maps) < 2:
                raise TargetsError(f"{where}: stepping along maps needs \"maps_in_order\"")
            if not isinstance(t.get("strict", False), bool):
                raise TargetsError(f"{where}: \"strict\" must be true or false")
            _number(t, "tolerance", where, 0)
    return doc


def shown(t, fig):
    scale, decimals, unit = SHOWN[t["measure"]]
    return fig.text(scale, decimals, unit)


def bound_text(t, pair):
    scale, decimals, unit = SHOWN[t["measure"]]
    return f"[{pair[0] * scale:.{decimals}f}, {pair[1] * scale:.{decimals}f}]{unit}"


def key_text(key):
    parts = []
    for name, v in key:
        if name == "hard":
            parts.append("hard" if v else "normal")
        elif name == "minute":
            parts.append(f"minute {v}")
        else:
            parts.append(str(v))
    return " ".join(parts) if parts else "all runs"


def chosen_runs(t, runs):
    bots = t.get("bots", [t.get("bot")])
    sel = t.get("select", {})
    out = []
    for r in runs:
        if r["bot"] not in bots:
            continue
        if "map" in sel and r["map"] != sel["map"]:
            continue
        if "hard" in sel and r["hard"] != bool(sel["hard"]):
            continue
        if "character" in sel and r["character"] != sel["character"]:
            continue
        out.append(r)
    return out


def expand(t, runs, weapons, per):
    """The groups of runs, each with its key ((name, value), ...) and the measure's parameters."""
    plain = [p for p in per if p in KEYS]
    base = dict(t.get("params", {}))
    out = []
    for key, rs in bs.groups(runs, lambda r: tuple((p, r[p]) for p in plain)).items():
        extra = [()]
        if "minute" in per:
            first, last = _pair(t, "minutes", "")
            extra = [e + (("minute", m),) for e in extra for m in range(int(first), int(last) + 1)]
        if "weapon" in per:
            extra = [e + (("weapon", w),) for e in extra for w in weapons]
        for e in extra:
            params = dict(base)
            params.update(dict(e))
            out.append((key + e, rs, params))
    return out


def check_range(t, runs, weapons, min_runs, say):
    missed = []
    for key, rs, params in expand(t, chosen_runs(t, runs), weapons, t.get("per", [])):
        fig = bs.measure(t["measure"], rs, params)
        within = _pair(t, "estimate_within", "")
        if "roles" in t:
            role = t["weapon_roles"].get(params.get("weapon"))
            if role is None:
                say(f"  {key_text(key)}: {shown(t, fig)}: no role given, not judged")
                continue
            within = _pair(t["roles"], role, "")
        inside = _pair(t, "interval_within", "")
        why = []
        if t["measure"] == "damage_share" and fig.n == 0:
            say(f"  {key_text(key)}: never held, not judged")
            continue
        if len(rs) < min_runs:
            why.append(f"only {len(rs)} runs, {min_runs:.0f} needed")
        if not fig.defined():
            why.append("no figure")
        else:
            if within and not (within[0] - 1e-12 <= fig.value <= within[1] + 1e-12):
                why.append(f"estimate outside {bound_text(t, within)}")
            if inside and (fig.lo is None or fig.lo < inside[0] - 1e-12 or fig.hi > inside[1] + 1e-12):
                why.append(f"interval not inside {bound_text(t, inside)}")
        label = f"role {role} " if "roles" in t else ""
        say(f"  {key_text(key)}: {label}{shown(t, fig)}: " + ("MISSED, " + "; ".join(why) if why else "held"))
        if why:
            missed.append(key_text(key))
    return missed


def check_band(t, runs, weapons, min_runs, say):
    missed = []
    lo_x, hi_x = _pair(t, "band", "")
    slack = _number(t, "slack", "", 0)
    judge = t.get("judge", "estimate")
    across = t["across"]
    for key, rs, params in expand(t, chosen_runs(t, runs), weapons, t.get("per", [])):
        members = {m: (bs.measure(t["measure"], mrs, params), len(mrs))
                   for m, mrs in bs.groups(rs, lambda r: r[across]).items()}
        values = [f.value for f, _ in members.values() if f.defined()]
        if not values:
            continue
        m = statistics.median(values)
        lo, hi = max(0.0, lo_x * m - slack), hi_x * m + slack
        scale, decimals, unit = SHOWN[t["measure"]]
        say(f"  {key_text(key)}: median {across} of {len(values)}: {m * scale:.{decimals}f}{unit}, "
            f"band {bound_text(t, (lo, hi))}")
        for name, (fig, n) in members.items():
            why = []
            if n < min_runs:
                why.append(f"only {n} runs, {min_runs:.0f} needed")
            if not fig.defined():
                why.append("no figure")
            elif judge == "estimate" and not lo <= fig.value <= hi:
                why.append("estimate outside the band")
            elif judge == "interval_overlaps" and (fig.hi is not None and fig.hi < lo or
                                                   fig.lo is not None and fig.lo > hi):
                why.append("whole interval outside the band")
            elif judge == "interval_inside" and (fig.lo is None or fig.lo < lo or fig.hi > hi):
                why.append("interval not inside the band")
            say(f"    {name}: {shown(t, fig)}: " + ("MISSED, " + "; ".join(why) if why else "held"))
            if why:
                missed.append(f"{key_text(key)} {name}")
    return missed


def check_order(t, runs, weapons, min_runs, maps_in_order, say):
    missed = []
    strict = t.get("strict", False)
    tol = _number(t, "tolerance", "", 0)
    per = [p for p in t.get("per", []) if p not in ("map", "hard")]
    for key, rs, params in expand(t, chosen_runs(t, runs), weapons, per):
        cells = {k: bs.measure(t["measure"], crs, params) for k, crs in
                 bs.groups(rs, lambda r: (r["map"], r["hard"])).items()}
        counts = {k: len(crs) for k, crs in bs.groups(rs, lambda r: (r["map"], r["hard"])).items()}
        pairs = []
        if "map" in t["steps"]:
            order = [m for m in maps_in_order if any(k[0] == m for k in cells)]
            for hard in (False, True):
                pairs += [((a, hard), (b, hard)) for a, b in zip(order, order[1:])]
        if "hard" in t["steps"]:
            pairs += [((m, False), (m, True)) for m in sorted({k[0] for k in cells})]
        for before, after in pairs:
            if before not in cells or after not in cells:
                continue
            a, b = cells[before], cells[after]
            name = f"{key_text(key)}: {key_text((('map', before[0]), ('hard', before[1])))} " \
                   f"{shown(t, a)} -> {key_text((('map', after[0]), ('hard', after[1])))} {shown(t, b)}"
            why = []
            if min(counts[before], counts[after]) < min_runs:
                why.append(f"fewer than {min_runs:.0f} runs")
            if not (a.defined() and b.defined()):
                why.append("no figure")
            elif strict and not b.value < a.value - tol:
                why.append("not below the step before")
            elif not strict and b.value > a.value + tol:
                why.append(f"above the step before by more than {tol:g}")
            say(f"  {name}: " + ("MISSED, " + "; ".join(why) if why else "held"))
            if why:
                missed.append(name.split(":")[0] + f" {before[0]}{' hard' if before[1] else ''}"
                              f" -> {after[0]}{' hard' if after[1] else ''}")
    return missed


def check(doc, runs, weapons, say=print):
    """Every target's result: [(id, [what missed])]."""
    results = []
    min_runs = _number(doc, "min_runs", "", 1)
    for t in doc["targets"]:
        lines = []
        if t["kind"] == "range":
            missed = check_range(t, runs, weapons, min_runs, lines.append)
        elif t["kind"] == "band":
            missed = check_band(t, runs, weapons, min_runs, lines.append)
        else:
            missed = check_order(t, runs, weapons, min_runs, doc.get("maps_in_order", []), lines.append)
        if not lines:
            missed = ["no runs to judge"]
            lines.append("  no runs of this bot, map or mode in the table")
        say(f"{'MISSED' if missed else 'held'}: {t['id']}: {t['title']}")
        for line in lines:
            say(line)
        results.append((t["id"], missed))
    return results


def main(argv):
    if len(argv) != 3:
        print("usage: balance_check.py TARGETS_JSON RUNS_CSV", file=sys.stderr)
        return 2
    try:
        doc = read_targets(argv[1])
    except TargetsError as e:
        print(f"balance check: the targets file {argv[1]}: {e}", file=sys.stderr)
        return 2
    try:
        runs, weapons = bs.read_runs(argv[2])
    except bs.RunsError as e:
        print(f"balance check: {argv[2]}: {e}", file=sys.stderr)
        return 2
    results = check(doc, runs, weapons)
    missed = [i for i, m in results if m]
    if missed:
        print(f"balance check: {len(missed)} of {len(results)} targets missed: {', '.join(missed)}")
        return 1
    print(f"balance check: all {len(results)} targets held on {len(runs)} runs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
