"""A process's own accounting from /proc: CPU ticks, peak resident memory, start time."""
import os

TICKS = os.sysconf("SC_CLK_TCK")


def _stat_fields(pid):
    with open(f"/proc/{pid}/stat") as f:
        text = f.read()
    # The command name is in parentheses and may hold spaces; the fields after it are fixed.
    return text[text.rindex(")") + 2:].split()


def cpu_seconds(pid):
    """User plus system CPU time the process has used so far."""
    fields = _stat_fields(pid)
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime


def _status_number(path, field):
    """The number after `field:` in a /proc status file."""
    with open(path) as f:
        for row in f:
            if row.startswith(field + ":"):
                return int(row.split()[1])
    raise RuntimeError(f"no {field} in {path}")


def peak_rss_mb(pid):
    """VmHWM, the peak resident set size, in MiB."""
    return _status_number(f"/proc/{pid}/status", "VmHWM") / 1024


def thread_cpu_seconds(pid):
    """CPU seconds per thread name, for telling the game's thread from the audio thread."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                text = f.read()
        except FileNotFoundError:
            continue
        fields = text[text.rindex(")") + 2:].split()
        out[f"{name}/{tid}"] = (int(fields[11]) + int(fields[12])) / TICKS
    return out


def voluntary_switches(pid, tid=None):
    """Times the thread (the main thread by default) gave up the CPU to wait: its wake-ups."""
    path = f"/proc/{pid}/task/{tid}/status" if tid else f"/proc/{pid}/status"
    return _status_number(path, "voluntary_ctxt_switches")


def all_voluntary_switches(pid):
    """The wake-ups of every thread of the process."""
    total = 0
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            total += voluntary_switches(pid, tid)
        except FileNotFoundError:
            continue
    return total
