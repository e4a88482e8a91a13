#!/usr/bin/env python3
"""Draws the balance report: reads runs.csv (written by `tarnwick balance`) and writes
report.html with its PNG plots into a folder. The page uses no network: the plots sit beside it
and the styling is inline.

    balance_report.py RUNS_CSV OUT_DIR

Exit codes: 0 written, 2 the CSV cannot be read, 3 matplotlib is missing.
"""
import csv
import html
import os
import statistics
import sys
from collections import defaultdict

RUN_END = 1200.0  # a cleared run lasts twenty minutes


def read_runs(path):
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        needed = {"seed", "character", "map", "hard", "bot", "survived_seconds", "cleared", "level", "gold"}
        missing = needed - set(reader.fieldnames or [])
        if missing:
            raise ValueError("missing columns: " + ", ".join(sorted(missing)))
        runs = []
        for row in reader:
            row["survived_seconds"] = float(row["survived_seconds"] or 0)
            row["cleared"] = row["cleared"] == "1"
            row["hard"] = row["hard"] == "1"
            row["level"] = int(row["level"] or 1)
            row["gold"] = float(row["gold"] or 0)
            times = row.get("levelup_times") or ""
            row["levelups"] = [float(t) for t in times.split(";") if t]
            falls = row.get("death_times") or ""
            row["falls"] = [float(t) for t in falls.split(";") if t]
            runs.append(row)
        return runs, [c for c in reader.fieldnames if c.startswith("damage_")]


def mode_name(run):
    return run["map"] + (" hard" if run["hard"] else "")


def groups(runs, key):
    out = defaultdict(list)
    for r in runs:
        out[key(r)].append(r)
    return dict(sorted(out.items()))


def share(part, whole):
    return 100.0 * part / whole if whole else 0.0


def median(values):
    return statistics.median(values) if values else float("nan")


def finish(plt, fig, ax, path, xlabel, ylabel, title):
    ax.set_xlabel(xlabel)
    ax.set_ylabel(ylabel)
    ax.set_title(title)
    ax.grid(alpha=0.3)
    ax.legend(fontsize=7)
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def plot_survival(plt, runs, path):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    minutes = [m / 2 for m in range(0, 41)]
    for (bot, mode), rs in groups(runs, lambda r: (r["bot"], mode_name(r))).items():
        alive = [share(sum(1 for r in rs if r["cleared"] or r["survived_seconds"] >= m * 60), len(rs)) for m in minutes]
        ax.step(minutes, alive, where="post", label=f"{bot}, {mode} ({len(rs)})")
    ax.set_ylim(0, 102)
    finish(plt, fig, ax, path, "minute", "runs alive (%)", "Survival per map")


def plot_levels(plt, runs, path):
    fig, ax = plt.subplots(figsize=(8, 4.5))
    minutes = list(range(0, 21))
    for (bot, mode), rs in groups(runs, lambda r: (r["bot"], mode_name(r))).items():
        medians = []
        for m in minutes:
            lv = [1 + sum(1 for t in r["levelups"] if t <= m * 60) for r in rs if r["cleared"] or r["survived_seconds"] >= m * 60]
            medians.append(median(lv) if lv else float("nan"))
        ax.plot(minutes, medians, marker=".", label=f"{bot}, {mode}")
    finish(plt, fig, ax, path, "minute", "median level (runs alive)", "Level over time")


def plot_gold(plt, runs, path):
    by = groups(runs, lambda r: f"{r['bot']}\n{mode_name(r)}")
    fig, ax = plt.subplots(figsize=(8, 4.5))
    ax.boxplot([[r["gold"] for r in rs] for rs in by.values()])
    ax.set_xticks(range(1, len(by) + 1))
    ax.set_xticklabels(list(by.keys()), fontsize=7)
    ax.set_ylabel("gold earned in the run")
    ax.set_title("Gold per run")
    ax.grid(alpha=0.3, axis="y")
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def plot_damage(plt, runs, damage_columns, path):
    by = groups(runs, lambda r: r["character"])
    totals = {c: sum(float(r.get(c) or 0) for r in runs) for c in damage_columns}
    shown = [c for c in damage_columns if totals[c] > 0]
    fig, ax = plt.subplots(figsize=(9, 5))
    bottoms = [0.0] * len(by)
    cmap = plt.get_cmap("tab20")
    for k, column in enumerate(shown):
        values = []
        for rs in by.values():
            whole = sum(float(r.get(c) or 0) for r in rs for c in damage_columns)
            values.append(share(sum(float(r.get(column) or 0) for r in rs), whole))
        ax.bar(list(by.keys()), values, bottom=bottoms, label=column[len("damage_"):], color=cmap(k % 20))
        bottoms = [b + v for b, v in zip(bottoms, values)]
    ax.set_ylabel("share of damage (%)")
    ax.set_title("Damage share per weapon, per character")
    ax.tick_params(axis="x", labelrotation=45, labelsize=7)
    ax.legend(fontsize=6, ncol=2, loc="upper left", bbox_to_anchor=(1, 1))
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def plot_characters(plt, runs, path):
    by = groups(runs, lambda r: r["character"])
    bots = sorted({r["bot"] for r in runs})
    fig, ax = plt.subplots(figsize=(9, 4.5))
    width = 0.8 / max(1, len(bots))
    for k, bot in enumerate(bots):
        xs, ys = [], []
        for i, rs in enumerate(by.values()):
            mine = [r for r in rs if r["bot"] == bot]
            if mine:
                xs.append(i + k * width)
                ys.append(median([r["survived_seconds"] / 60 for r in mine]))
        ax.bar(xs, ys, width=width, label=bot)
    ax.set_xticks([i + 0.4 - width / 2 for i in range(len(by))])
    ax.set_xticklabels(list(by.keys()), rotation=45, fontsize=7)
    ax.set_ylabel("median minutes survived")
    ax.set_title("Per character")
    ax.legend(fontsize=7)
    ax.grid(alpha=0.3, axis="y")
    fig.tight_layout()
    fig.savefig(path, dpi=90)
    plt.close(fig)


def table(headers, rows):
    head = "".join(f"<th>{html.escape(h)}</th>" for h in headers)
    body = "".join("<tr>" + "".join(f"<td>{html.escape(str(c))}</td>" for c in row) + "</tr>" for row in rows)
    return f"<table><tr>{head}</tr>{body}</table>"


def level_at(rs, seconds):
    lv = [1 + sum(1 for t in r["levelups"] if t <= seconds) for r in rs if r["cleared"] or r["survived_seconds"] >= seconds]
    return f"{median(lv):.0f}" if lv else "-"


def summary_rows(runs):
    rows = []
    for (bot, mode, character), rs in groups(runs, lambda r: (r["bot"], mode_name(r), r["character"])).items():
        deaths = [r["survived_seconds"] / 60 for r in rs if not r["cleared"]]
        gaps = []
        for r in rs:
            mid = [t for t in r["levelups"] if 300 <= t <= 900]
            gaps += [b - a for a, b in zip(mid, mid[1:])]
        dropped = sum(float(r.get("gems_dropped") or 0) for r in rs)
        collected = sum(float(r.get("gems_collected") or 0) for r in rs)
        rows.append([bot, mode, character, len(rs),
                     f"{median([r['survived_seconds'] / 60 for r in rs]):.1f}",
                     f"{median(deaths):.1f}" if deaths else "-",
                     f"{share(sum(r['cleared'] for r in rs), len(rs)):.0f}%",
                     f"{share(sum(1 for r in rs if r['cleared'] or r['survived_seconds'] >= 900), len(rs)):.0f}%",
                     level_at(rs, 180), level_at(rs, 600), level_at(rs, 1200),
                     f"{median(gaps):.0f}" if gaps else "-",
                     f"{share(collected, dropped):.0f}%"])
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
                     f"{median(first):.0f}",
                     f"{share(sum(1 for t in first if t < 60), len(rs)):.0f}%",
                     f"{median(after):.0f}" if after else "-",
                     f"{share(sum(1 for t in after if t >= 10), len(after)):.0f}%" if after else "-",
                     f"{median([r['gold'] for r in rs]):.0f}"])
    return rows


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
        runs, damage_columns = read_runs(argv[1])
    except (OSError, ValueError, csv.Error) as e:
        print(f"balance report: cannot read {argv[1]}: {e}", file=sys.stderr)
        return 2
    out = argv[2]
    os.makedirs(out, exist_ok=True)
    plots = [("survival.png", "Share of runs alive over time, per bot and map",
              lambda p: plot_survival(plt, runs, p)),
             ("levels.png", "Median level of the runs still alive, per minute",
              lambda p: plot_levels(plt, runs, p)),
             ("gold.png", "Gold earned per run", lambda p: plot_gold(plt, runs, p)),
             ("damage.png", "Share of the damage dealt by each weapon, per character",
              lambda p: plot_damage(plt, runs, damage_columns, p)),
             ("characters.png", "Median minutes survived per character and bot",
              lambda p: plot_characters(plt, runs, p))]
    figures = []
    if runs:
        for name, caption, draw in plots:
            draw(os.path.join(out, name))
            figures.append(f'<figure><img src="{name}" alt="{html.escape(caption)}">'
                           f"<figcaption>{html.escape(caption)}</figcaption></figure>")
    headers = ["bot", "map", "character", "runs", "median min", "median death min", "cleared",
               "alive at 15 min", "level 3 min", "level 10 min", "level 20 min", "s per level-up (min 5-15)",
               "gems collected"]
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Tarnwick balance report</title>
<style>
body {{ font-family: sans-serif; margin: 2em; background: #1d1a24; color: #eee; }}
table {{ border-collapse: collapse; font-size: 0.85em; margin-bottom: 2em; }}
td, th {{ border: 1px solid #555; padding: 0.2em 0.6em; text-align: right; }}
th {{ background: #332e40; }}
figure {{ display: inline-block; margin: 0 1em 1em 0; background: #fff; color: #222; padding: 0.4em; }}
img {{ max-width: 100%; }}
</style></head><body>
<h1>Balance report</h1>
<p>{len(runs)} simulated runs from {html.escape(os.path.basename(argv[1]))}.</p>
{"".join(figures) if figures else "<p>No runs to draw.</p>"}
<h2>Per bot, map and character</h2>
{table(headers, summary_rows(runs))}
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
