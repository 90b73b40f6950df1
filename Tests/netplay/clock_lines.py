"""The clock lines of a peer's network trace, and what a busy machine did to them.

A peer writes a clock line at a rendered frame's start: `ms` is the wall clock then and
`frame` the fixed steps run so far. A peer the machine left waiting before a frame writes
that line with the steps it owes still to run (the frame runs them at once), so the line
shows its frame behind its own clock by the wait. That lag is the machine's, not the clocks':
each peer's own lines measure it, and the checks compare the clocks with it taken out.
"""

STEP_MS = 50.0


def play_lines(path):
    """(ms, frame, speed) of every clock line in play with both players, frame past 0."""
    lines = []
    for line in open(path):
        if line.startswith("clock ") and line.rstrip().endswith("players=2"):
            fields = dict(f.split("=") for f in line.split()[1:])
            if int(fields["frame"]) > 0:
                lines.append((int(fields["ms"]), int(fields["frame"]), float(fields["speed"])))
    return lines


def own_lags(lines):
    """Each line's lag in steps behind its own peer's clock.

    The phase (frame less the steps the clock ran since the first line, at the speeds the
    lines give) stays within one step while the peer is on time, as a line may fall anywhere
    in a step; a wait lowers it on that line alone. A line's lag is how far its phase lies
    below the higher of its neighbours', less that one step. Neighbours only: over a second
    the speeds' small corrections move the phase by under a step."""
    phase = []
    clock = 0.0
    for i, (ms, frame, speed) in enumerate(lines):
        if i:
            previous_ms, _, previous_speed = lines[i - 1]
            clock += (ms - previous_ms) / STEP_MS * (speed + previous_speed) / 2.0
        phase.append(frame - clock)
    lags = []
    for i, p in enumerate(phase):
        neighbours = phase[max(0, i - 1):i + 2]
        lags.append(max(0.0, max(neighbours) - p - 1.0))
    return lags


def on_time(lines):
    """The lines with each frame moved on by its own lag: where the peer's clock stood."""
    return [(ms, frame + lag, speed) for (ms, frame, speed), lag in zip(lines, own_lags(lines))]


def frame_differences(host, join, from_ms):
    """|host frame - joiner frame| at each joiner line from from_ms on, the host's frame
    taken between its two lines around that time."""
    differences = []
    for ms, frame, _ in join:
        if ms < from_ms:
            continue
        for (m0, f0, _), (m1, f1, _) in zip(host, host[1:]):
            if m0 <= ms <= m1 and m1 > m0:
                differences.append(abs(f0 + (f1 - f0) * (ms - m0) / (m1 - m0) - frame))
    return differences


def unsettled_speeds(lines, from_ms):
    """The lines from from_ms on whose speed shows clocks that do not settle: outside the
    control's range 0.9 to 1.1 (0.1 is the crawl behind a stalled peer), or outside 1 +- 0.03
    on two lines running. A peer that waited or heard a peer late answers with one correction
    that is over within the 8 samples the offset is taken over, well inside the second
    between lines; clocks that drift or swing stay off line after line."""
    settled = [l for l in lines if l[0] >= from_ms]
    off = [abs(speed - 1.0) > 0.03 for _, _, speed in settled]
    return [l for i, l in enumerate(settled)
            if not 0.9 <= l[2] <= 1.1 or (off[i] and ((i > 0 and off[i - 1]) or (i + 1 < len(off) and off[i + 1])))]
