#!/usr/bin/env python3
"""Prints bench/run's table from the benchmark JSON files and the Xvfb
measurements in the directory given. A ratio is against a baseline
measured in the same run unless its baseline says "constant"."""
import json
import os
import statistics
import sys

out = sys.argv[1]
FRAME_BUDGET_MS = 1000.0 / 60.0
SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def medians(name):
    """run name -> median benchmark entry (real time in ms, counters)."""
    path = os.path.join(out, name + ".json")
    with open(path) as f:
        doc = json.load(f)
    got = {}
    for b in doc["benchmarks"]:
        if b.get("error_occurred"):
            sys.exit("bench/run: %s failed: %s" % (b["name"], b.get("error_message", "")))
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        key = b["run_name"].split("/min_time")[0].replace("/real_time", "")
        b["ms"] = b["real_time"] * SCALE[b["time_unit"]]
        got[key] = b
    return got


def lines(name):
    path = os.path.join(out, name)
    with open(path) as f:
        return [l.split() for l in f if l.strip()]


rows = []


def row(figure, value, baseline, ratio, target, met):
    rows.append((figure, value, baseline, "%.2fx" % ratio, target, "-" if met is None else ("yes" if met else "NO")))


render = medians("render")
for n in ("1000", "10000"):
    ours, raw = render["BM_SceneGraph/" + n]["ms"], render["BM_RawGeometry/" + n]["ms"]
    r = ours / raw
    row("frame, %sk sprites+labels+dots" % n[:-3], "%.2f ms" % ours, "raw SDL_RenderGeometry %.2f ms" % raw, r,
        "<= 1.15x", r <= 1.15)
ours_growth = render["BM_SceneGraph/10000"]["ms"] / render["BM_SceneGraph/1000"]["ms"]
raw_growth = render["BM_RawGeometry/10000"]["ms"] / render["BM_RawGeometry/1000"]["ms"]
row("slope 1k -> 10k (time grows by)", "%.2fx" % ours_growth,
    "linear 10x (constant; raw grows %.2fx)" % raw_growth, ours_growth / 10.0, "<= 1.00x (linear)",
    ours_growth <= 10.0)

frame = medians("frame")
for key, label in (("BM_MenuFrame/changed", "menu frame 1080x1920, changed areas"),
                   ("BM_MenuFrame/whole", "menu frame 1080x1920, drawn whole"),
                   ("BM_OrderFrame", "Order frame 1080x1920")):
    ms = frame[key]["ms"]
    r = ms / FRAME_BUDGET_MS
    row(label, "%.2f ms" % ms, "frame budget %.1f ms (constant)" % FRAME_BUDGET_MS, r, "<= 1.00x", r <= 1.0)

store = medians("store")
ours, raw = store["BM_SaveDataWrite"]["ms"], store["BM_RawSqliteWrite"]["ms"]
row("durable settings write", "%.3f ms" % ours, "raw SQLite %.3f ms" % raw, ours / raw, "<= 1.50x", ours / raw <= 1.5)
ms = store["BM_SaveDataWriteUnderForeignLock"]["ms"]
row("settings write, lock held elsewhere", "%.2f ms" % ms, "frame budget %.1f ms (constant)" % FRAME_BUDGET_MS,
    ms / FRAME_BUDGET_MS, "<= 1.00x", ms <= FRAME_BUDGET_MS)

http = medians("http")
ours, raw = http["BM_HttpClient"]["ms"], http["BM_CurlEasy"]["ms"]
row("feed fetch + parse (loopback)", "%.3f ms" % ours, "libcurl easy + same parse %.3f ms" % raw, ours / raw,
    "<= 1.50x", ours / raw <= 1.5)

text = medians("text")
ours, plain = text["BM_LinearLayout/3000"]["ms"], text["BM_QuadraticLayout/3000"]["ms"]
row("badge box layout, 3,000 characters", "%.2f ms" % ours, "whole rest per line %.1f ms" % plain, ours / plain,
    "<= 0.10x", ours / plain <= 0.1)
growth = text["BM_LinearLayout/30000"]["ms"] / ours
row("layout slope 3k -> 30k (time grows by)", "%.2fx" % growth, "linear 10x (constant)", growth / 10.0, "<= 1.20x (linear)",
    growth <= 12.0)
ms = text["BM_FeedBadgeOneMebibyte"]["ms"]
row("1 MiB feed badge, cut + picture", "%.2f ms" % ms, "frame budget %.1f ms (constant)" % FRAME_BUDGET_MS,
    ms / FRAME_BUDGET_MS, "<= 1.00x", ms <= FRAME_BUDGET_MS)

rnd = medians("round")["BM_OrderRoundHeadless"]
wall_ms, virtual_s = rnd["ms"], rnd["virtual_seconds"]
speed = virtual_s * 1000.0 / wall_ms
row("headless Order round (5 levels + result, not drawn)", "%.2f ms wall" % wall_ms,
    "real time %.1f s (constant)" % virtual_s, speed, ">= 1000x", speed >= 1000)

startup = {}
for label, micros, rss in lines("startup.txt"):
    startup.setdefault(label, []).append((int(micros) / 1000.0, int(rss)))
ours = statistics.median(t for t, _ in startup["brindlecap"])
base = statistics.median(t for t, _ in startup["minimal"])
row("start to first frame (Xvfb)", "%.0f ms" % ours, "minimal SDL program %.0f ms" % base, ours / base, "report", None)
ours = statistics.median(r for _, r in startup["brindlecap"])
base = statistics.median(r for _, r in startup["minimal"])

row("peak RSS (Xvfb)", "%.1f MiB" % (ours / 1024), "minimal SDL program %.1f MiB" % (base / 1024), ours / base,
    "<= 1.20x", ours / base <= 1.2)

# CPU seconds and presents per wall second, beside the minimal program
# presenting one still picture 60 times a second; the targets are absolute.
# Counting presents over a 5 s span is exact to one frame either way.
AT_MOST_60 = 60 + 1 / 5.0
idle = {label: (float(c), float(p)) for label, c, p in lines("idle.txt")}
screens = (("menu", "idle menu", 0.12, None), ("order", "Order board waiting for a tap", 0.02, 1.0),
           ("result", "result screen after its count-up", 0.02, 1.0))
base_cpu, base_presents = idle["minimal"]
for key, label, cpu_target, presents_target in screens:
    c, p = idle[key]
    row("CPU per wall second, %s (Xvfb)" % label, "%.4f s" % c, "minimal SDL idle %.4f s" % base_cpu,
        c / base_cpu, "<= %.2f s" % cpu_target, c <= cpu_target)
    row("presents per second, %s (Xvfb)" % label, "%.1f" % p, "minimal SDL idle %.1f" % base_presents,
        p / base_presents, "<= %s" % (presents_target or 60), p <= (presents_target or AT_MOST_60))
c, p = idle["menu-software"]
base_cpu, base_presents = idle["minimal-software"]
row("presents per second, menu, SDL_RENDER_DRIVER=software", "%.1f" % p, "minimal SDL idle %.1f" % base_presents,
    p / base_presents, "<= 60", p <= AT_MOST_60)
row("CPU per wall second, menu, SDL_RENDER_DRIVER=software", "%.4f s" % c, "minimal SDL idle %.4f s" % base_cpu,
    c / base_cpu, "report", None)

cpu = {label: float(v) for label, v in lines("cpu.txt")}
row("CPU per wall second, minimised (Xvfb)", "%.4f s" % cpu["minimised"], "1 s wall (constant)", cpu["minimised"],
    "<= 0.02x", cpu["minimised"] <= 0.02)

head = ("figure", "measured", "baseline (same run unless constant)", "ratio", "target", "met?")
widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
fmt = "  ".join("%%-%ds" % w for w in widths)
print(fmt % head)
print(fmt % tuple("-" * w for w in widths))
for r in rows:
    print(fmt % r)
