"""Reads brax_bench's JSON output and sets each service's time beside its reference and target."""
import json
import sys

import report


def medians(path):
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        # With repetitions only aggregates are kept; without, the single run is the figure.
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        out[name] = b["cpu_time"] * scale * 1e6  # microseconds
    return out


def main():
    t = medians(sys.argv[1])
    report.line("Services (median CPU time per call, microseconds):")
    pairs = [
        ("fill_box whole screen", "BM_fill_box_screen", "BM_ref_memset_screen"),
        ("flood_fill whole screen", "BM_flood_fill_screen", "BM_ref_memset_screen"),
        ("flood_fill kill disc (r 20)", "BM_flood_fill_kill_disc", None),
        ("draw_circle r 299", "BM_draw_circle_299", None),
        ("print_line on row 29 (scroll)", "BM_print_line_scroll", "BM_ref_memmove_scroll"),
        ("paste_block 17x22", "BM_paste_block_enemy", "BM_ref_memcpy_block"),
        ("present_picture 640x480", "BM_present_picture", "BM_ref_memcpy_rgba"),
    ]
    for label, name, ref in pairs:
        note = f"({t[name] / t[ref]:.2f}x {ref})" if ref else ""
        report.figure(label, t[name], "us", note)
    report.target("present_picture / memcpy of the RGBA bytes", t["BM_present_picture"] / t["BM_ref_memcpy_rgba"],
                  "x", 4.0)
    report.target("flood_fill whole screen", t["BM_flood_fill_screen"] / 1000, "ms", 2.0)
    report.target("scroll (print_line on row 29)", t["BM_print_line_scroll"] / 1000, "ms", 0.3)


if __name__ == "__main__":
    main()
