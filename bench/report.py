"""Shared by the benchmark scripts: one line per figure, and the summary file run.sh prints."""
import os

SUMMARY = os.environ.get("BRAX_BENCH_SUMMARY")


def line(text):
    print(text, flush=True)
    if SUMMARY:
        with open(SUMMARY, "a") as f:
            f.write(text + "\n")


def figure(name, value, unit, note=""):
    """A measured figure with no target."""
    line(f"  {name:<50} {value:>10.4g} {unit:<4} {note}")


def target(name, value, unit, limit, at_most=True, note=""):
    """A measured figure against its target; returns whether the target is met."""
    ok = value <= limit if at_most else value >= limit
    sign = "<=" if at_most else ">="
    verdict = "met" if ok else f"MISSED by {abs(value - limit):.4g} {unit}"
    line(f"  {name:<50} {value:>10.4g} {unit:<4} target {sign} {limit:g}: {verdict} {note}")
    return ok


def exact(name, value, want, unit="", note=""):
    """A figure that must equal `want`; returns whether it does."""
    ok = value == want
    verdict = "met" if ok else f"MISSED: {value:g}"
    line(f"  {name:<50} {value:>10.4g} {unit:<4} target == {want:g}: {verdict} {note}")
    return ok
