"""Measures, to the sample, how long each tone of a mono 16-bit WAV recording sounds.

Every tone starts from silence with a linear rise of its level and ends with a linear
fade at its own pitch. Away from the square wave's edges a sample's magnitude is the level
times the full amplitude, so the ramps are straight lines of level against sample number;
where they meet silence and full level gives the exact samples where a tone began and ended.
Tones that follow one another with no rest between them sound as one run.
"""
import array
import statistics
import wave

SILENT_GAP = 8  # zero samples in a row that separate two runs
UNITS_PER_SECOND = 388.4  # the note queue's unit of duration
FADE_SECONDS = 0.0015  # how long a rise or a fade of the synthesiser lasts


def join_samples(rate):
    """Rests shorter than this sound as no rest: the fade has not reached silence."""
    return int(FADE_SECONDS * rate) + 2 + SILENT_GAP


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(f"{path}: want mono 16-bit, got {w.getnchannels()} ch, "
                             f"{8 * w.getsampwidth()} bit")
        samples = array.array("h")
        samples.frombytes(w.readframes(w.getnframes()))
        return w.getframerate(), samples


def nonzero_runs(x):
    """(first, last + 1) of each stretch of sound, split at SILENT_GAP zeros or more."""
    runs = []
    start = None
    zeros = 0
    for i, v in enumerate(x):
        if v:
            if start is None:
                start = i
            zeros = 0
        elif start is not None:
            zeros += 1
            if zeros >= SILENT_GAP:
                runs.append((start, i - zeros + 1))
                start = None
                zeros = 0
    if start is not None:
        runs.append((start, len(x) - zeros))
    return runs


def _steady(x, i):
    """True when x[i] and both neighbours have one sign: no square-wave edge at i."""
    return 0 < i < len(x) - 1 and (x[i - 1] > 0) == (x[i] > 0) == (x[i + 1] > 0) and x[i]


def _plateau(x, first, last):
    """The full amplitude: the commonest magnitude inside the run."""
    mags = [abs(x[i]) for i in range(first, last, 7) if _steady(x, i)]
    return statistics.mode(mags) if mags else 0


def _fit(points):
    """Least-squares line through (i, level) points: (intercept, slope)."""
    n = len(points)
    mi = sum(p[0] for p in points) / n
    ml = sum(p[1] for p in points) / n
    sxx = sum((p[0] - mi) ** 2 for p in points)
    slope = sum((p[0] - mi) * (p[1] - ml) for p in points) / sxx
    return ml - slope * mi, slope


def _ramp_line(x, lo, hi, amp):
    """The line through the levels of the steady samples in [lo, hi), edges left out."""
    points = [(i, abs(x[i]) / amp) for i in range(lo, hi) if _steady(x, i)]
    points = [p for p in points if 0.03 < p[1] < 0.97]
    if len(points) < 8:
        return None
    line = _fit(points)
    # Samples next to an edge sit below the line: drop them and fit again.
    points = [p for p in points if abs(line[0] + line[1] * p[0] - p[1]) < 0.004]
    return _fit(points) if len(points) >= 8 else None


def measure_run(x, first, last, ramp_guess=200):
    """Exact (start, end) sample of a run of sound, or None when it cannot be measured.

    The rise is level (k + 1) r at sample start + k; the fade is 1 - (k + 1) r at end + k.
    """
    amp = _plateau(x, first, last)
    if amp == 0:
        return None
    window = min(ramp_guess, (last - first) // 2)
    rise = _ramp_line(x, first, first + window, amp)
    fade = _ramp_line(x, last - window, last, amp)
    if rise is None or fade is None:
        return None
    start = -rise[0] / rise[1] + 1  # where the line meets level 0, one sample on
    end = (1.0 - fade[0]) / fade[1] + 1  # one sample after the line meets level 1
    return round(start), round(end)
