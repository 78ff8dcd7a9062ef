#!/usr/bin/env python3
"""Prints the benchmark figures of scripts/bench.sh as one table: the median over the
repetitions of each case, next to the copy baseline measured in the same run."""
import json
import os
import sys

out_dir, cpu, reps = sys.argv[1], sys.argv[2], sys.argv[3]


def medians(name):
    with open(os.path.join(out_dir, name + ".json")) as f:
        data = json.load(f)
    result = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") == "median":
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
            result[b["run_name"]] = b["real_time"] * scale
    return result


bus, receiver, send = medians("bus"), medians("receiver"), medians("send")

# (figure, value, baseline, unit divisor, goal)
rows = [
    ("Column read, 4 full rings, 1 new record each (ns/read)",
     bus.get("BM_ColumnRead_OneNewRecordPerRing/0/manual_time"),
     bus.get("BM_ColumnRead_OneNewRecordPerRing_BaselineCopyOf4Records/manual_time"), 1, "150"),
    ("  the same, transport stopped, live input (ns/read)",
     bus.get("BM_ColumnRead_OneNewRecordPerRing/1/manual_time"),
     bus.get("BM_ColumnRead_OneNewRecordPerRing_BaselineCopyOf4Records/manual_time"), 1, "150"),
    ("Column read, 4 rings with 256 new records each, all in window (ns/read)",
     bus.get("BM_ColumnRead_FourFullRingsAllNew/manual_time"),
     bus.get("BM_ColumnRead_BaselineCopyOf4x256Records"), 1, ""),
    ("Publish, one row of 4 rings (ns/block)",
     bus.get("BM_Publish_RowOfFourRings"), bus.get("BM_Publish_BaselineCopyOf4Records"), 1, ""),
]
for n, goal in ((512, ""), (64, "12"), (16, "40")):
    rows.append((f"Receiver II settled, carve, 4 Sends, {n} (ns/frame)",
                 receiver.get(f"BM_ProcessBlock_Settled/{n}/manual_time"),
                 receiver.get(f"BM_ProcessBlock_BaselineCopy/{n}/manual_time"), n, goal))
for n, goal in ((512, ""), (64, "25")):
    rows.append((f"Receiver II attack ramp, 4 Sends, {n} (ns/frame)",
                 receiver.get(f"BM_ProcessBlock_Attack/{n}/manual_time"),
                 receiver.get(f"BM_ProcessBlock_BaselineCopy/{n}/manual_time"), n, goal))
for n, goal in ((512, "25"), (64, "30")):
    rows.append((f"Send II comp + 3 EQ bands, publishing, {n} (ns/frame)",
                 send.get(f"BM_SendProcessBlock/{n}"),
                 send.get(f"BM_SendProcessBlock_BaselineCopy/{n}"), n, goal))

print(f"Medians of {reps} repetitions, pinned to CPU {cpu}.")
print(f"{'figure':58} {'value':>9} {'copy':>9} {'goal':>6}")
for label, value, base, div, goal in rows:
    v = "n/a" if value is None else f"{value / div:.2f}"
    b = "n/a" if base is None else f"{base / div:.2f}"
    print(f"{label:58} {v:>9} {b:>9} {goal:>6}")
