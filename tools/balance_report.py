#!/usr/bin/env python3
"""Draws the balance report: reads runs.csv (written by `tarnwick balance`) and writes
report.html with its PNG plots into a folder. The page uses no network: the plots sit beside it
and the styling is inline.

    balance_report.py RUNS_CSV OUT_DIR [PROVENANCE_JSON]

Every figure on the page carries the number of runs it rests on and a 95 % interval (see
balance_stats). With the provenance the balance command writes, the page records what it was
made from; the targets in balance_targets.json beside this script are held against the runs.

Exit codes: 0 written, 2 the CSV cannot be read, 3 matplotlib is missing.
"""
import html
import json
import os
import sys

import balance_stats as bs
from balance_stats import groups, mode_name

# Colours told apart with the common kinds of colour blindness (Okabe and Ito), always paired
# with a marker shape or a hatch so that nothing is told by colour alone.
PALETTE = ["#0072B2", "#E69F00", "#009E73", "#CC79A7", "#56B4E9", "#D55E00", "#F0E442", "#000000"]
MARKERS = ["o", "s", "^", "D", "v", "P", "X", "*"]
HATCHES = ["", "//", "..", "xx", "\\\\", "oo", "--", "++"]
MODE_STYLE = {False: {"hatch": "", "alpha": 0.9}, True: {"hatch": "//", "alpha": 0.55}}


def err(fig):
    """Matplotlib's asymmetric error for a Figure, zero where it has no interval."""
    if not fig.defined() or fig.lo is None:
        return 0.0, 0.0
    return max(0.0, fig.value - fig.lo), max(0.0, fig.hi - fig.value)


def maps_of(runs):
    order = ["Moor", "Lava", "Glacier"]
    found = sorted({r["map"] for r in runs}, key=lambda m: (order.index(m) if m in order else 99, m))
    return found


def legend(ax, **options):
    """A legend when the panel has anything labelled (a panel with no runs has not)."""
    if ax.get_legend_handles_labels()[0]:
        ax.legend(**options)


def save(plt, fig, path):
    fig.tight_layout()
    fig.savefig(path, dpi=80)
    plt.close(fig)


def plot_clears(plt, runs, path):
    """Clear rate per hero, one panel per bot and map, normal beside hard, Wilson intervals."""
    bots = sorted({r["bot"] for r in runs})
    maps = maps_of(runs)
    heroes = sorted({r["character"] for r in runs})
    fig, axes = plt.subplots(len(bots), len(maps), figsize=(5.2 * len(maps), 3.4 * len(bots)), squeeze=False)
    for i, bot in enumerate(bots):
        for j, m in enumerate(maps):
            ax = axes[i][j]
            for k, hard in enumerate((False, True)):
                xs, ys, es, ns = [], [], [[], []], []
                for h, hero in enumerate(heroes):
                    rs = [r for r in runs if r["bot"] == bot and r["map"] == m and r["hard"] == hard
                          and r["character"] == hero]
                    if not rs:
                        continue
                    f = bs.measure("clear_rate", rs)
                    xs.append(h + (k - 0.5) * 0.4)
                    ys.append(100 * f.value)
                    lo, hi = err(f)
                    es[0].append(100 * lo)
                    es[1].append(100 * hi)
                    ns.append(f.n)
                if xs:
                    ax.bar(xs, ys, width=0.4, yerr=es, capsize=2, color=PALETTE[k], edgecolor="black",
                           linewidth=0.5, label=f"{'hard' if hard else 'normal'} (n={min(ns)}-{max(ns)} a hero)",
                           **MODE_STYLE[hard])
            ax.set_xticks(range(len(heroes)))
            ax.set_xticklabels(heroes, rotation=60, fontsize=7)
            ax.set_ylim(0, 105)
            ax.set_title(f"{bot} on {m}", fontsize=9)
            ax.set_ylabel("cleared (%)", fontsize=8)
            ax.grid(alpha=0.3, axis="y")
            legend(ax, fontsize=6, loc="upper right")
    fig.suptitle("Clear rate per hero, normal beside hard (bars: 95 % Wilson interval)", fontsize=10)
    save(plt, fig, path)


def plot_deaths(plt, runs, path):
    """When lost runs end: a histogram per bot and map, normal and hard apart."""
    bots = sorted({r["bot"] for r in runs})
    maps = maps_of(runs)
    fig, axes = plt.subplots(len(bots), len(maps), figsize=(5.2 * len(maps), 3.0 * len(bots)), squeeze=False)
    bins = list(range(0, 22))
    for i, bot in enumerate(bots):
        for j, m in enumerate(maps):
            ax = axes[i][j]
            for k, hard in enumerate((False, True)):
                rs = [r for r in runs if r["bot"] == bot and r["map"] == m and r["hard"] == hard]
                if not rs:
                    continue
                lost = [r["survived_seconds"] / 60 for r in rs if not r["cleared"]]
                med = bs.measure("median_survival_minutes", rs)
                ax.hist(lost, bins=bins, histtype="stepfilled" if not hard else "step", color=PALETTE[k],
                        hatch=MODE_STYLE[hard]["hatch"], alpha=0.6 if not hard else 1.0, linewidth=1.5,
                        label=f"{'hard' if hard else 'normal'}: {len(lost)} of {len(rs)} lost; "
                              f"median end {med.text(1, 1, ' min')}")
                if med.defined():
                    ax.axvline(med.value, color=PALETTE[k], linestyle="-" if not hard else "--", linewidth=1)
                    if med.lo is not None:
                        ax.axvspan(med.lo, med.hi, color=PALETTE[k], alpha=0.12)
            ax.set_title(f"{bot} on {m}", fontsize=9)
            ax.set_xlabel("minute of the run's end (lost runs)", fontsize=8)
            ax.set_ylabel("runs", fontsize=8)
            ax.grid(alpha=0.3)
            legend(ax, fontsize=6)
    fig.suptitle("Death times (line and band: median end of all runs, a clear counting 20, with its 95 % "
                 "order-statistic interval)", fontsize=10)
    save(plt, fig, path)


def killer_kinds(runs, most=7):
    counts = {}
    for r in runs:
        if r["killed_by"]:
            counts[r["killed_by"]] = counts.get(r["killed_by"], 0) + 1
    top = sorted(counts, key=lambda k: (-counts[k], k))[:most]
    return top


def family(kind):
    """An enemy kind's family: its name without the number of its row (Devil702 -> Devil)."""
    return kind.rstrip("0123456789") or kind


def plot_killers(plt, runs, path):
    """What ended the lost runs (the enemy kind of the last hit), by the minute they ended; the
    kinds are many, so the plot groups them by family and the table below names the kinds."""
    bots = sorted({r["bot"] for r in runs})
    fig, axes = plt.subplots(len(bots), 1, figsize=(10, 3.4 * len(bots)), squeeze=False)
    colours = PALETTE + ["#999999", "#FFFFFF", "#663300"]
    # One colour and hatch a family in every panel.
    counts = {}
    for r in runs:
        if not r["cleared"] and r["survived_seconds"] < bs.RUN_END:
            f = family(r["killed_by"]) if r["killed_by"] else "unknown"
            counts[f] = counts.get(f, 0) + 1
    names = sorted(counts, key=lambda k: (k == "unknown", -counts[k], k))
    for i, bot in enumerate(bots):
        ax = axes[i][0]
        lost = [r for r in runs if r["bot"] == bot and not r["cleared"] and r["survived_seconds"] < bs.RUN_END]
        minutes = list(range(0, 21))
        bottom = [0] * len(minutes)
        for k, name in enumerate(names):
            per = [sum(1 for r in lost if int(r["survived_seconds"] // 60) == m and
                       (family(r["killed_by"]) if r["killed_by"] else "unknown") == name) for m in minutes]
            if not any(per):
                continue
            ax.bar(minutes, per, bottom=bottom, color=colours[k % len(colours)], hatch=HATCHES[k % len(HATCHES)],
                   edgecolor="black", linewidth=0.4, label=f"{name} ({sum(per)})")
            bottom = [b + c for b, c in zip(bottom, per)]
        for m, total in zip(minutes, bottom):
            if total:
                ax.text(m, total, f"n={total}", ha="center", va="bottom", fontsize=6)
        ax.set_ylim(0, max(bottom + [1]) * 1.15)
        ax.set_title(f"{bot}: what ended the {len(lost)} lost runs, by minute (enemy family of the last hit)",
                     fontsize=9)
        ax.set_xlabel("minute of the run's end", fontsize=8)
        ax.set_ylabel("runs", fontsize=8)
        ax.set_xticks(minutes)
        ax.grid(alpha=0.3, axis="y")
        legend(ax, fontsize=6, ncol=2, loc="upper left", bbox_to_anchor=(1, 1), title="family (runs)", title_fontsize=6)
    save(plt, fig, path)


def plot_weapons(plt, runs, weapons, path):
    """Per weapon and map: kite's pick rate and the damage share in runs holding it."""
    maps = maps_of(runs)
    fig, axes = plt.subplots(2, 1, figsize=(12, 8))
    panels = [("pick_rate", [r for r in runs if r["bot"] == "kite"] or runs,
               "picked (% of runs, heroes starting with it left out)"),
              ("damage_share", runs, "median share of the run's damage (%, runs holding it)")]
    for ax, (name, pool, label) in zip(axes, panels):
        for k, m in enumerate(maps):
            rs = [r for r in pool if r["map"] == m]
            xs, ys, es, ns = [], [], [[], []], []
            for w, weapon in enumerate(weapons):
                f = bs.measure(name, rs, {"weapon": weapon})
                if not f.defined():
                    continue
                xs.append(w + (k - (len(maps) - 1) / 2) * 0.25)
                ys.append(100 * f.value)
                lo, hi = err(f)
                es[0].append(100 * lo)
                es[1].append(100 * hi)
                ns.append(f.n)
            if not xs:
                continue
            ax.errorbar(xs, ys, yerr=es, fmt=MARKERS[k], color=PALETTE[k], capsize=2, markersize=6,
                        markeredgecolor="black", linestyle="none", label=f"{m} (n={min(ns)}-{max(ns)})")
            for x, y, n in zip(xs, ys, ns):
                ax.annotate(str(n), (x, y), textcoords="offset points", xytext=(0, -9), ha="center", fontsize=5)
        ax.set_xticks(range(len(weapons)))
        ax.set_xticklabels(weapons, rotation=45, fontsize=7, ha="right")
        ax.set_ylabel(label, fontsize=8)
        ax.set_ylim(bottom=0)
        ax.grid(alpha=0.3)
        legend(ax, fontsize=7, title="map (runs a point rests on)", title_fontsize=7)
    axes[0].set_title("Weapons: pick rate of kite (95 % Wilson interval) and damage share of both bots "
                      "(95 % order-statistic interval of the median); numbers under a point: its n", fontsize=9)
    save(plt, fig, path)


def level_at(r, seconds):
    return 1 + sum(1 for t in r["levelups"] if t <= seconds)


def alive_at(r, seconds):
    return r["cleared"] or r["survived_seconds"] >= seconds


def plot_levels(plt, runs, path):
    """The level curve: median level of the runs alive at each minute, with the runs it rests on."""
    fig, (ax, nx) = plt.subplots(2, 1, figsize=(10, 6.5), gridspec_kw={"height_ratios": [3, 1]}, sharex=True)
    minutes = list(range(0, 21))
    for k, ((bot, mode), rs) in enumerate(groups(runs, lambda r: (r["bot"], mode_name(r))).items()):
        figs = [bs.median_figure([level_at(r, m * 60) for r in rs if alive_at(r, m * 60)]) for m in minutes]
        xs = [m for m, f in zip(minutes, figs) if f.defined()]
        ys = [f.value for f in figs if f.defined()]
        colour, marker = PALETTE[k % len(PALETTE)], MARKERS[(k // len(PALETTE) + k) % len(MARKERS)]
        style = "--" if "hard" in mode else "-"
        ax.plot(xs, ys, marker=marker, linestyle=style, color=colour, markersize=4, label=f"{bot}, {mode}")
        band = [(m, f.lo, f.hi) for m, f in zip(minutes, figs) if f.defined() and f.lo is not None]
        if band:
            ax.fill_between([b[0] for b in band], [b[1] for b in band], [b[2] for b in band], color=colour, alpha=0.1)
        nx.plot(minutes, [f.n for f in figs], marker=marker, linestyle=style, color=colour, markersize=3)
    ax.set_ylabel("median level (runs alive)", fontsize=8)
    ax.set_title("Level over time (band: 95 % order-statistic interval of the median)", fontsize=9)
    ax.grid(alpha=0.3)
    legend(ax, fontsize=6, ncol=2)
    nx.set_ylabel("runs alive (n)", fontsize=8)
    nx.set_xlabel("minute", fontsize=8)
    nx.set_xticks(minutes)
    nx.grid(alpha=0.3)
    save(plt, fig, path)


def plot_level_gaps(plt, runs, path):
    """Seconds between level-ups ending in each minute, per bot, against the 20 to 40 s aim."""
    fig, ax = plt.subplots(figsize=(10, 4))
    minutes = list(range(0, 20))
    for k, (bot, rs) in enumerate(groups(runs, lambda r: r["bot"]).items()):
        figs = [bs.measure("levelup_gap_seconds", rs, {"minute": m}) for m in minutes]
        xs = [m + 0.5 + (k - 0.5) * 0.15 for m, f in zip(minutes, figs) if f.defined()]
        shown = [f for f in figs if f.defined()]
        ax.errorbar(xs, [f.value for f in shown], yerr=[[err(f)[0] for f in shown], [err(f)[1] for f in shown]],
                    fmt=MARKERS[k], color=PALETTE[k], capsize=2, markeredgecolor="black", label=bot)
        for x, f in zip(xs, shown):
            ax.annotate(str(f.n), (x, f.value), textcoords="offset points", xytext=(5, 2), fontsize=5)
    ax.axhspan(20, 40, color="#009E73", alpha=0.1, label="aim: 20 to 40 s")
    ax.set_xlabel("minute of the run", fontsize=8)
    ax.set_ylabel("median s since the level-up before", fontsize=8)
    ax.set_title("Level-up pace per minute (95 % order-statistic interval; numbers: level-ups a point rests on)",
                 fontsize=9)
    ax.set_xticks(minutes)
    ax.grid(alpha=0.3)
    legend(ax, fontsize=7)
    save(plt, fig, path)


def plot_gold(plt, runs, path):
    """Median gold a run brings, without and with the clear bonus, per bot and map and mode."""
    order = maps_of(runs)
    by = {(b, f"{m}{' hard' if h else ''}"): rs for (b, _, m, h), rs in
          groups(runs, lambda r: (r["bot"], order.index(r["map"]), r["map"], r["hard"])).items()}
    fig, ax = plt.subplots(figsize=(max(6, 1.1 * len(by)), 4.2))
    for k, (column, label) in enumerate((("gold", "earned in the run"), ("gold_bonus", "with the clear bonus"))):
        figs = [bs.median_figure([r[column] for r in rs]) for rs in by.values()]
        xs = [i + (k - 0.5) * 0.38 for i in range(len(by))]
        ax.bar(xs, [f.value for f in figs], width=0.38, color=PALETTE[k], hatch=HATCHES[k], edgecolor="black",
               linewidth=0.5, yerr=[[err(f)[0] for f in figs], [err(f)[1] for f in figs]], capsize=2, label=label)
    ax.set_xticks(range(len(by)))
    ax.set_xticklabels([f"{b}\n{m}\nn={len(rs)}" for (b, m), rs in by.items()], fontsize=7)
    ax.set_ylabel("median gold per run", fontsize=8)
    ax.set_title("Gold per run, without and with the clear bonus (95 % order-statistic interval)", fontsize=9)
    ax.grid(alpha=0.3, axis="y")
    legend(ax, fontsize=7)
    save(plt, fig, path)


def plot_survival(plt, runs, path):
    """Share of runs alive over time per bot and map, with the Wilson band."""
    fig, ax = plt.subplots(figsize=(10, 4.5))
    minutes = [m / 2 for m in range(0, 41)]
    for k, ((bot, mode), rs) in enumerate(groups(runs, lambda r: (r["bot"], mode_name(r))).items()):
        figs = [bs.wilson(sum(1 for r in rs if alive_at(r, m * 60)), len(rs)) for m in minutes]
        colour = PALETTE[k % len(PALETTE)]
        style = "--" if "hard" in mode else "-"
        ax.step(minutes, [100 * f.value for f in figs], where="post", color=colour, linestyle=style,
                label=f"{bot}, {mode} (n={len(rs)})")
        ax.plot(minutes[::4], [100 * f.value for f in figs][::4], MARKERS[k % len(MARKERS)], color=colour,
                markersize=4, markeredgecolor="black")
        ax.fill_between(minutes, [100 * f.lo for f in figs], [100 * f.hi for f in figs], step="post",
                        color=colour, alpha=0.08)
    ax.set_ylim(0, 102)
    ax.set_xlabel("minute", fontsize=8)
    ax.set_ylabel("runs alive (%)", fontsize=8)
    ax.set_title("Survival per bot and map (band: 95 % Wilson interval)", fontsize=9)
    ax.grid(alpha=0.3)
    legend(ax, fontsize=6, ncol=2)
    save(plt, fig, path)


def table(headers, rows):
    head = "".join(f"<th>{html.escape(h)}</th>" for h in headers)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>" for row in rows)
    return f"<table><tr>{head}</tr>{body}</table>"


def pct(f):
    return f.text(100, 0, "%")


def summary_rows(runs):
    rows = []
    for (bot, mode, character), rs in groups(runs, lambda r: (r["bot"], mode_name(r), r["character"])).items():
        rows.append([bot, mode, character, len(rs),
                     pct(bs.measure("clear_rate", rs)),
                     bs.measure("median_survival_minutes", rs).text(1, 1),
                     bs.measure("mean_survival_minutes", rs).text(1, 1),
                     bs.median_figure([level_at(r, 600) for r in rs if alive_at(r, 600)]).text(1, 0),
                     bs.median_figure([g for r in rs for m, g in bs.levelup_gaps(r) if 3 <= m < 10]).text(1, 0),
                     bs.median_figure([r["gold"] for r in rs]).text(1, 0),
                     bs.median_figure([r["gold_bonus"] for r in rs]).text(1, 0)])
    return rows


def first_hour_rows(runs):
    """What the start does to each bot on each map: when it first falls, how long a revive keeps
    it up, and the gold a run brings home (the newcomer's and the still player's figures)."""
    rows = []
    for (bot, mode), rs in groups(runs, lambda r: (r["bot"], mode_name(r))).items():
        first = [r["falls"][0] if r["falls"] else r["survived_seconds"] for r in rs]
        after = [(r["falls"][1] if len(r["falls"]) > 1 else r["survived_seconds"]) - r["falls"][0]
                 for r in rs if r["falls"] and not (len(r["falls"]) == 1 and r["survived_seconds"] <= r["falls"][0])]
        rows.append([bot, mode, len(rs),
                     bs.median_figure(first).text(1, 0),
                     pct(bs.wilson(sum(1 for t in first if t < 60), len(rs))),
                     bs.median_figure(after).text(1, 0) if after else "- (n=0)",
                     pct(bs.wilson(sum(1 for t in after if t >= 10), len(after))) if after else "- (n=0)",
                     bs.median_figure([r["gold"] for r in rs]).text(1, 0)])
    return rows


def killer_rows(runs):
    rows = []
    for (bot, mode), rs in groups(runs, lambda r: (r["bot"], mode_name(r))).items():
        lost = [r for r in rs if not r["cleared"] and r["survived_seconds"] < bs.RUN_END]
        for kind in killer_kinds(lost, 3):
            rows.append([bot, mode, len(lost), kind, pct(bs.wilson(sum(1 for r in lost if r["killed_by"] == kind),
                                                                   len(lost)))])
    return rows


def weapon_rows(runs, weapons):
    rows = []
    for m in maps_of(runs):
        rs = [r for r in runs if r["map"] == m]
        kite = [r for r in rs if r["bot"] == "kite"]
        for w in weapons:
            rows.append([m, w, pct(bs.measure("pick_rate", kite, {"weapon": w})),
                         bs.measure("damage_share", rs, {"weapon": w}).text(100, 1, "%")])
    return rows


def provenance_html(made, csv_path, runs):
    if not made:
        seeds = sorted({int(r["seed"]) for r in runs if r["seed"].isdigit()})
        made = {"seeds": seeds, "bots": sorted({r["bot"] for r in runs}),
                "characters": sorted({r["character"] for r in runs}), "maps": maps_of(runs),
                "note": "no provenance.json beside the table: read from the runs themselves"}
    rows = []
    names = {"seeds": "seeds", "seedsDrawn": "seeds drawn at random", "bots": "bots", "characters": "characters",
             "maps": "maps", "hard": "hard mode as well", "seconds": "game seconds a run may last",
             "version": "game version", "contentHash": "content hash (templates and data)",
             "profile": "profile", "profileHash": "profile hash", "commandLine": "command line",
             "cluster": "cluster", "note": "note"}
    for key, value in made.items():
        if isinstance(value, list):
            value = ", ".join(str(v) for v in value)
        elif isinstance(value, bool):
            value = "yes" if value else "no"
        rows.append(f"<tr><th>{html.escape(names.get(key, key))}</th><td><code>{html.escape(str(value))}"
                    f"</code></td></tr>")
    return f"<table class=\"made\">{''.join(rows)}</table><p>Table: {html.escape(os.path.basename(csv_path))}, " \
           f"{len(runs)} runs.</p>"


def targets_html(runs, weapons):
    """The shipped targets held against these runs, as `balance --check` would print them."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "balance_targets.json")
    try:
        import balance_check
        doc = balance_check.read_targets(path)
    except (ImportError, ValueError) as e:
        return f"<p>The targets could not be read: {html.escape(str(e))}</p>"
    lines = []
    results = balance_check.check(doc, runs, weapons, say=lines.append)
    head = "".join(f"<li class=\"{'miss' if m else 'held'}\">{html.escape(i)}: "
                   f"{'missed (' + str(len(m)) + ')' if m else 'held'}</li>" for i, m in results)
    return (f"<ul>{head}</ul><details><summary>Every figure the targets read</summary>"
            f"<pre>{html.escape(chr(10).join(lines))}</pre></details>")


def main(argv):
    if len(argv) not in (3, 4):
        print("usage: balance_report.py RUNS_CSV OUT_DIR [PROVENANCE_JSON]", file=sys.stderr)
        return 2
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("balance report: matplotlib is missing (apt-get install python3-matplotlib); "
              "runs.csv holds the figures", file=sys.stderr)
        return 3
    try:
        runs, weapons = bs.read_runs(argv[1])
    except bs.RunsError as e:
        print(f"balance report: cannot read {argv[1]}: {e}", file=sys.stderr)
        return 2
    made = {}
    if len(argv) == 4:
        try:
            with open(argv[3], encoding="utf-8") as f:
                made = json.load(f)
            if not isinstance(made, dict):
                raise ValueError("not an object")
        except (OSError, ValueError) as e:
            print(f"balance report: the provenance {argv[3]} cannot be read ({e}); the page says so", file=sys.stderr)
            made = {"note": f"the provenance file could not be read: {e}"}
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    plots = [("clears.png", "Clear rate per hero per map, normal beside hard", lambda p: plot_clears(plt, runs, p)),
             ("deaths.png", "When lost runs end", lambda p: plot_deaths(plt, runs, p)),
             ("killers.png", "What killed the player, by minute", lambda p: plot_killers(plt, runs, p)),
             ("weapons.png", "Weapons: pick rate and damage share by map",
              lambda p: plot_weapons(plt, runs, weapons, p)),
             ("levels.png", "Level over time, with the runs each point rests on", lambda p: plot_levels(plt, runs, p)),
             ("levelgaps.png", "Level-up pace per minute", lambda p: plot_level_gaps(plt, runs, p)),
             ("gold.png", "Gold per run, without and with the clear bonus", lambda p: plot_gold(plt, runs, p)),
             ("survival.png", "Share of runs alive over time", lambda p: plot_survival(plt, runs, p))]
    figures = []
    if runs:
        for name, caption, draw in plots:
            draw(os.path.join(out, name))
            figures.append(f'<figure><img src="{name}" alt="{html.escape(caption)}">'
                           f"<figcaption>{html.escape(caption)}</figcaption></figure>")
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Tarnwick balance report</title>
<style>
body {{ font-family: sans-serif; margin: 2em; background: #1d1a24; color: #eee; }}
table {{ border-collapse: collapse; font-size: 0.8em; margin-bottom: 2em; }}
td, th {{ border: 1px solid #555; padding: 0.2em 0.5em; text-align: right; }}
th {{ background: #332e40; }}
table.made td {{ text-align: left; max-width: 70em; word-break: break-all; }}
figure {{ display: block; margin: 0 0 1em 0; background: #fff; color: #222; padding: 0.4em; max-width: 1300px; }}
img {{ max-width: 100%; }}
li.miss {{ color: #ffb0a0; }} li.held {{ color: #a0e0b0; }}
pre {{ font-size: 0.75em; }}
</style></head><body>
<h1>Balance report</h1>
<p>Every figure carries the runs it rests on (n) and its 95 % interval in brackets: Wilson for
rates, the order-statistic interval for medians (none below 6 values), the normal interval for
means. A clear counts as 20 minutes lived.</p>
<h2>What it was made from</h2>
{provenance_html(made, argv[1], runs)}
<h2>Targets</h2>
{targets_html(runs, weapons) if runs else "<p>No runs.</p>"}
<h2>Plots</h2>
{"".join(figures) if figures else "<p>No runs to draw.</p>"}
<h2>Per bot, map and character</h2>
{table(["bot", "map", "character", "runs", "cleared", "median min lived", "mean min lived", "level at 10 min",
        "s per level-up (min 3-10)", "median gold", "median gold with clear bonus"], summary_rows(runs))}
<h2>What killed the player</h2>
{table(["bot", "map", "lost runs", "enemy kind of the last hit", "share of lost runs"], killer_rows(runs))}
<h2>Weapons by map</h2>
{table(["map", "weapon", "picked by kite", "median damage share (both bots)"], weapon_rows(runs, weapons))}
<h2>The start and the revive</h2>
{table(["bot", "map", "runs", "median first fall s", "first fall before 1 min", "median s after a revive",
        "lived 10 s after a revive", "median gold"], first_hour_rows(runs))}
</body></html>
"""
    with open(os.path.join(out, "report.html"), "w", encoding="utf-8") as f:
        f.write(page)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
