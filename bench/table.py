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


def ratio_of(a, b):
    return a / b if b else float("inf") if a else 0.0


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

ours, menu = frame["BM_ProgressFrame"]["ms"], frame["BM_MenuFrame/whole"]["ms"]
row("progress screen, 10 years of runs a mode, drawn whole", "%.2f ms" % ours, "menu frame drawn whole %.2f ms" % menu,
    ours / menu, "<= 1.00x", ours <= menu)
rows.append(("progress screen's RSS growth (%d dots)" % frame["BM_ProgressFrame"]["dots"],
             "%.1f MiB" % (frame["BM_ProgressFrame"]["rss_growth_kib"] / 1024.0), "reported", "-", "-", "-"))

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

# The peak RSS and start-up targets hold once no GL context is made where
# drawing is in memory anyway (Xvfb has no GPU).
startup = {}
for label, micros, rss in lines("startup.txt"):
    startup.setdefault(label, []).append((int(micros) / 1000.0, int(rss)))
ours = statistics.median(t for t, _ in startup["brindlecap"])
base = statistics.median(t for t, _ in startup["minimal"])
row("start to first frame (Xvfb)", "%.0f ms" % ours, "minimal SDL program %.0f ms" % base, ours / base,
    "<= 1.20x", ours / base <= 1.2)
ours = statistics.median(r for _, r in startup["brindlecap"])
base = statistics.median(r for _, r in startup["minimal"])
row("peak RSS (Xvfb)", "%.1f MiB" % (ours / 1024), "minimal SDL program %.1f MiB" % (base / 1024), ours / base,
    "<= 1.00x", ours / base <= 1.0)

# Wake-ups (context switches of all threads), CPU seconds and presents per
# wall second, each screen with music off and on, beside the minimal
# program presenting one still picture 60 times a second; the CPU and
# wake-up targets are absolute. The frames at both ends of the span are
# counted, so 60 a second may show as up to two frames more over it.
SPAN = float(lines("span.txt")[0][0])
AT_MOST_60 = 60 + 2 / SPAN
idle = {label: (float(c), float(p), float(w)) for label, c, p, w in lines("idle.txt")}
cpu = {label: (float(c), float(w)) for label, c, w in lines("cpu.txt")}
base_cpu, base_presents, base_wakes = idle["minimal"]
screens = (("menu", "idle menu", 0.12, 0.12, None), ("order", "Order board waiting for a tap", 0.001, 0.02, 1.0),
           ("result", "result screen after its count-up", 0.001, 0.02, 1.0))
for key, label, cpu_off, cpu_on, presents_target in screens:
    for music in ("off", "on"):
        c, p, w = idle["%s-music-%s" % (key, music)]
        wake_target = 1.0 if presents_target and music == "off" else None
        row("wake-ups per second, %s, music %s (Xvfb)" % (label, music), "%.1f" % w,
            "minimal SDL idle %.1f" % base_wakes, ratio_of(w, base_wakes),
            "<= %g /s" % wake_target if wake_target is not None else "report",
            None if wake_target is None else w <= wake_target)
        cpu_target = cpu_off if music == "off" else cpu_on
        row("CPU per wall second, %s, music %s (Xvfb)" % (label, music), "%.4f s" % c,
            "minimal SDL idle %.4f s" % base_cpu, ratio_of(c, base_cpu), "<= %g s" % cpu_target, c <= cpu_target)
        row("presents per second, %s, music %s (Xvfb)" % (label, music), "%.1f" % p,
            "minimal SDL idle %.1f" % base_presents, ratio_of(p, base_presents), "<= %s" % (presents_target or 60),
            p <= (presents_target or AT_MOST_60))
for music in ("off", "on"):
    c, w = cpu["minimised-music-" + music]
    row("wake-ups per second, minimised, music %s (Xvfb)" % music, "%.1f" % w, "minimal SDL idle %.1f" % base_wakes,
        ratio_of(w, base_wakes), "0 /s" if music == "off" else "report", w == 0 if music == "off" else None)
    row("CPU per wall second, minimised, music %s (Xvfb)" % music, "%.4f s" % c, "1 s wall (constant)", c,
        "<= 0.02x", c <= 0.02)

# The software renderer against the default one on the same screen, and
# its presents against the minimal program drawing in software too.
c, p, w = idle["menu-software-music-off"]
default_cpu, _, default_wakes = idle["menu-music-off"]
_, base_presents, _ = idle["minimal-software"]
row("CPU per wall second, idle menu, music off, SDL_RENDER_DRIVER=software", "%.4f s" % c,
    "default renderer %.4f s" % default_cpu, ratio_of(c, default_cpu), "<= 1.20x", ratio_of(c, default_cpu) <= 1.2)
row("wake-ups per second, idle menu, music off, SDL_RENDER_DRIVER=software", "%.1f" % w,
    "default renderer %.1f" % default_wakes, ratio_of(w, default_wakes), "report", None)
row("presents per second, idle menu, music off, SDL_RENDER_DRIVER=software", "%.1f" % p,
    "minimal SDL idle %.1f" % base_presents, ratio_of(p, base_presents), "<= 60", p <= AT_MOST_60)

head = ("figure", "measured", "baseline (same run unless constant)", "ratio", "target", "met?")
widths = [max(len(r[i]) for r in rows + [head]) for i in range(len(head))]
fmt = "  ".join("%%-%ds" % w for w in widths)
print(fmt % head)
print(fmt % tuple("-" * w for w in widths))
for r in rows:
    print(fmt % r)

# Which threads woke, for each program measured: name x wake-ups in the window.
print()
print("wake-ups by thread (name x count; + marks a thread started during the window)")
for name in sorted(f for f in os.listdir(out) if f.endswith(".wakeups")):
    threads = [l for l in lines(name) if l[0] == "thread" and int(l[3]) > 0]
    total = lines(name)[0]
    woke = ", ".join("%s%s x%s" % (t[2], "+" if t[5] == "new" else "", t[3]) for t in threads) or "none"
    print("  %-28s %6s in %.1f s: %s" % (name[:-len(".wakeups")], total[1], float(total[2]), woke))
