"""Music loops: note data composed here, written as MIDI, played by FluidSynth with the
FluidR3 General MIDI sound font, brought to 11025 Hz mono by SoX, encoded by our
IMA ADPCM encoder.

Each loop is rendered three times in a row and the middle pass is kept, so that its
start carries the reverb and release tails of the pass before it; the first
milliseconds are cross-faded with the start of the third pass, so that the last
sample flows into the first without a click. Loop lengths are whole ADPCM blocks
(and whole 64-frame synthesis blocks at 44100 Hz); the tempo is set to fit exactly.
"""
import array
import math
import os
import random
import struct
import subprocess
import tempfile

import wav

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PPQ = 480
NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6,
        "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}
QUAL = {"": (0, 4, 7), "m": (0, 3, 7), "5": (0, 7, 12), "sus": (0, 5, 7), "7": (0, 4, 7, 10),
        "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11), "dim": (0, 3, 6)}
MAJOR = (0, 2, 4, 5, 7, 9, 11)
MINOR = (0, 2, 3, 5, 7, 8, 10)


def chord(name):
    root = name[:2] if len(name) > 1 and name[1] in "#b" else name[:1]
    return NOTE[root], QUAL[name[len(root):]]


# ---------------------------------------------------------------- MIDI file
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    """events: (tick, order, bytes); returns an MTrk chunk."""
    events.sort(key=lambda e: (e[0], e[1]))
    out = bytearray()
    t = 0
    for tick, _, data in events:
        out += vlq(tick - t) + data
        t = tick
    out += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


class Song:
    def __init__(self, tempo_us, beats):
        self.tempo_us = tempo_us
        self.beats = beats  # loop length in beats
        self.parts = []     # (channel, program, volume, pan, notes[(beat, len, key, vel)])

    def part(self, ch, program, volume=100, pan=64, reverb=40):
        notes = []
        self.parts.append((ch, program, volume, pan, reverb, notes))
        return notes

    def midi(self, passes):
        tracks = [track([(0, 0, b"\xff\x51\x03" + self.tempo_us.to_bytes(3, "big"))])]
        for ch, prog, vol, pan, rev, notes in self.parts:
            ev = [(0, 0, bytes([0xC0 | ch, prog])), (0, 0, bytes([0xB0 | ch, 7, vol])),
                  (0, 0, bytes([0xB0 | ch, 10, pan])), (0, 0, bytes([0xB0 | ch, 91, rev])),
                  (0, 0, bytes([0xB0 | ch, 93, 0]))]
            for p in range(passes):
                off = p * self.beats
                for (b, l, k, v) in notes:
                    on = int(round((b + off) * PPQ))
                    offt = max(on + 1, int(round((b + off + l) * PPQ)) - 6)
                    ev.append((on, 2, bytes([0x90 | ch, k, v])))
                    ev.append((offt, 1, bytes([0x80 | ch, k, 0])))
            tracks.append(track(ev))
        return b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), PPQ) + b"".join(tracks)


# ---------------------------------------------------------------- composition helpers
def bass(notes, prog, bars, beat0, octave, style, bpb=4):
    for i, name in enumerate(prog):
        r, q = chord(name)
        k = 12 * octave + r
        b = beat0 + i * bpb
        if style == "drive":
            for e in range(bpb * 2):
                notes.append((b + e / 2, 0.45, k + (12 if e % 4 == 3 else 0), 100 if e % 2 == 0 else 84))
        elif style == "gallop":
            for e in range(bpb):
                for (o, l) in ((0, 0.5), (0.5, 0.25), (0.75, 0.25)):
                    notes.append((b + e + o, l * 0.9, k, 104 if o == 0 else 80))
        elif style == "half":
            notes.append((b, bpb / 2, k, 96))
            notes.append((b + bpb / 2, bpb / 2, k + q[2] - 12 if q[2] >= 7 else k, 90))
        elif style == "walk":
            seq = [k, k + q[1], k + q[2], k + q[1]]
            for e in range(bpb):
                notes.append((b + e, 0.9, seq[e % 4], 90))
        else:  # whole
            notes.append((b, bpb, k, 90))


def pad(notes, prog, beat0, octave, vel=70, bpb=4, stab=None):
    for i, name in enumerate(prog):
        r, q = chord(name)
        b = beat0 + i * bpb
        keys = [12 * octave + r + x for x in q[:3]]
        if stab:
            for (o, l) in stab:
                for k in keys:
                    notes.append((b + o, l, k, vel))
        else:
            for k in keys:
                notes.append((b, bpb, k, vel))


def arp(notes, prog, beat0, octave, step=0.25, vel=72, bpb=4, pattern=(0, 1, 2, 3, 2, 1)):
    for i, name in enumerate(prog):
        r, q = chord(name)
        tones = [12 * octave + r + x for x in q[:3]] + [12 * (octave + 1) + r]
        n = int(bpb / step)
        for e in range(n):
            notes.append((beat0 + i * bpb + e * step, step * 0.9, tones[pattern[e % len(pattern)]],
                          vel + (10 if e % 4 == 0 else 0)))


def power(notes, prog, beat0, octave, bpb=4, vel=92, rhythm=None):
    rhythm = rhythm or [(e / 2, 0.45) for e in range(bpb * 2)]
    for i, name in enumerate(prog):
        r, _ = chord(name)
        k = 12 * octave + r
        for (o, l) in rhythm:
            for x in (0, 7, 12):
                notes.append((beat0 + i * bpb + o, l, k + x, vel))


RHYTHMS = [
    [(0, 1), (1, 0.5), (1.5, 0.5), (2, 1.5), (3.5, 0.5)],
    [(0, 0.5), (0.5, 0.5), (1, 1), (2, 0.5), (2.5, 0.5), (3, 1)],
    [(0, 1.5), (1.5, 0.5), (2, 2)],
    [(0, 0.75), (0.75, 0.75), (1.5, 0.5), (2, 1), (3, 0.5), (3.5, 0.5)],
    [(0, 2), (2, 1), (3, 1)],
    [(0.5, 0.5), (1, 0.5), (1.5, 1), (2.5, 0.5), (3, 1)],
]


def melody(notes, prog, beat0, root, scale, octave, seed, vel=96, rhythms=(0, 1, 2, 3), bpb=4,
           phrase=4, shift=0):
    """Phrases of `phrase` bars: bar rhythms from a fixed set, strong beats on chord tones,
    steps through the scale in between; the phrase's last bar lands on the chord root."""
    rnd = random.Random(seed)
    degs = [12 * octave + root + s + 12 * o for o in (-1, 0, 1) for s in scale]
    cur = 12 * octave + root + 7 + shift
    ph_r = [RHYTHMS[rnd.choice(rhythms)] for _ in range(phrase)]
    for i, name in enumerate(prog):
        r, q = chord(name)
        ctones = [k for k in degs if (k - r) % 12 in [x % 12 for x in q]]
        rh = ph_r[i % phrase]
        last = i % phrase == phrase - 1
        for j, (o, l) in enumerate(rh):
            strong = o in (0, 2)
            if last and j == len(rh) - 1:
                target = min(ctones, key=lambda k: abs(k - cur) + (0 if (k - r) % 12 == 0 else 5))
            elif strong:
                target = min(ctones, key=lambda k: abs(k - cur + rnd.choice((-4, -2, 0, 2, 4))))
            else:
                idx = min(range(len(degs)), key=lambda n: abs(degs[n] - cur))
                idx = max(0, min(len(degs) - 1, idx + rnd.choice((-2, -1, -1, 1, 1, 2))))
                target = degs[idx]
            # Keep the line in a singable range around its octave.
            lo, hi = 12 * octave + root - 3, 12 * octave + root + 17
            while target < lo: target += 12
            while target > hi: target -= 12
            cur = target
            notes.append((beat0 + i * bpb + o, l * 0.95, target, vel + (8 if strong else 0)))


def drums(notes, bars, beat0, style, bpb=4, fill_every=8):
    K, S, H, O, C, T1, T2, R = 36, 38, 42, 46, 49, 48, 45, 51
    for bar in range(bars):
        b = beat0 + bar * bpb
        fill = (bar % fill_every) == fill_every - 1
        if bar % fill_every == 0:
            notes.append((b, 1, C, 100))
        if style == "rock":
            for e in range(bpb * 2):
                notes.append((b + e / 2, 0.25, H, 80 if e % 2 == 0 else 60))
            for o in (0, 1.5, 2, 2.75):
                notes.append((b + o, 0.25, K, 110))
            for o in (1, 3):
                notes.append((b + o, 0.25, S, 110))
        elif style == "drive":
            for e in range(bpb * 4):
                notes.append((b + e / 4, 0.2, H, 76 if e % 2 == 0 else 52))
            for o in range(bpb):
                notes.append((b + o, 0.25, K, 112))
            for o in (1, 3):
                notes.append((b + o, 0.25, S, 112))
        elif style == "heavy":
            for o in (0, 0.5, 1.5, 2, 2.5, 3.5):
                notes.append((b + o, 0.25, K, 116))
            for o in (1, 3):
                notes.append((b + o, 0.25, S, 118))
            for e in range(bpb):
                notes.append((b + e, 0.25, R, 80))
        elif style == "half":
            notes.append((b, 0.25, K, 100))
            notes.append((b + 2, 0.25, S, 100))
            for e in range(bpb * 2):
                notes.append((b + e / 2, 0.25, H, 64))
        elif style == "light":
            for o in (0, 2.5):
                notes.append((b + o, 0.25, K, 84))
            for o in (1, 3):
                notes.append((b + o, 0.25, 37, 76))
            for e in range(bpb * 2):
                notes.append((b + e / 2, 0.25, H if e != 7 else O, 58))
        if fill and style in ("rock", "drive", "heavy"):
            for e in range(8):
                notes.append((b + 2 + e / 4, 0.25, [S, S, T1, T1, T2, T2, S, S][e], 96 + e * 3))


# ---------------------------------------------------------------- the eight loops
def fit(bpm, bars, bpb=4, min_secs=30.5):
    """Whole 16-block multiples of 505 samples; returns (tempo_us, loop samples at 11025)."""
    beats = bars * bpb
    secs = beats * 60.0 / bpm
    while secs < min_secs:
        bars *= 2  # callers pick bars so that this rarely triggers
        beats = bars * bpb
        secs = beats * 60.0 / bpm
    nblk = max(16, int(round(secs * 11025 / 505 / 16)) * 16)
    samples = nblk * wav.PER_BLOCK
    tempo_us = int(round(samples / 11025 * 1e6 / beats))
    return tempo_us, samples, bars


def song_title():
    bpm, bars = 144, 20
    t, n, bars = fit(bpm, bars)
    s = Song(t, bars * 4)
    prog = ["D", "Bb", "C", "D", "G", "A", "Bm", "A", "D", "Bb", "C", "D", "G", "A", "D", "D",
            "Bb", "C", "A", "A"][:bars]
    bass(s.part(0, 38, 100), prog, bars, 0, 3, "drive")
    pad(s.part(1, 48, 84, 40), prog, 0, 5, vel=64)
    pad(s.part(2, 61, 96, 88), prog, 0, 5, vel=88, stab=[(0, 0.7), (1.5, 0.4), (3, 0.9)])
    melody(s.part(3, 56, 112, 64, 50), prog, 0, NOTE["D"], MAJOR, 5, seed=1, rhythms=(0, 2, 3, 4))
    drums(s.part(9, 0, 110), bars, 0, "rock")
    return s, n


def song_select():
    bpm, bars = 112, 16
    t, n, bars = fit(bpm, bars)
    s = Song(t, bars * 4)
    prog = ["Am", "F", "C", "Gsus", "Am", "F", "Dm", "E"] * 2
    pad(s.part(0, 89, 96), prog, 0, 4, vel=70)
    arp(s.part(1, 81, 70, 90), prog, 0, 5, step=0.25, vel=60)
    bass(s.part(2, 39, 96), prog, bars, 0, 3, "half")
    melody(s.part(3, 80, 78, 40, 60), prog[8:] * 2, 0, NOTE["A"], MINOR, 5, seed=2, vel=80,
           rhythms=(2, 4))
    drums(s.part(9, 0, 90), bars, 0, "half")
    return s, n


# Stage and boss music plays for minutes at a time, so each is a suite of sections
# (statement, second theme, a thinner breakdown, the statement with a new line)
# that runs well past 90 s before it comes round again.
STAGE_MIN_SECS = 92.0


def sections(plan):
    """plan: [(prog, arrangement)]; returns [(beat0, prog, arrangement)] and the bars."""
    out, bar = [], 0
    for prog, arr in plan:
        out.append((bar * 4, prog, arr))
        bar += len(prog)
    return out, bar


def song_stage_a():
    a = (["Em", "C", "D", "Em"] * 2 + ["Am", "C", "D", "B"] + ["Em", "C", "D", "Em"] +
         ["C", "D", "B", "B"])
    b = ["Am", "F", "G", "Em"] * 2 + ["C", "D", "Em", "Em"] + ["Am", "C", "D", "B"]
    c = ["Em", "C", "Am", "B"] * 2
    plan, bars = sections([(a, dict(seed=3)), (b, dict(seed=33, octave=6)),
                           (c, dict(seed=43, sparse=True)), (a, dict(seed=53))])
    t, n, bars = fit(152, bars, min_secs=STAGE_MIN_SECS)
    s = Song(t, bars * 4)
    pw, bs, mel, ar, dr = (s.part(0, 30, 80, 40), s.part(1, 34, 104), s.part(2, 81, 92, 80, 40),
                           s.part(3, 80, 56, 20), s.part(9, 0, 112))
    for beat0, prog, arr in plan:
        sparse = arr.get("sparse")
        if not sparse:
            power(pw, prog, beat0, 3, vel=88)
        bass(bs, prog, len(prog), beat0, 2, "half" if sparse else "drive")
        melody(mel, prog, beat0, NOTE["E"], MINOR, arr.get("octave", 5), seed=arr["seed"],
               rhythms=(2, 4) if sparse else (0, 1, 3, 5))
        arp(ar, prog, beat0, 6, step=0.25, vel=62 if sparse else 54, pattern=(0, 2, 1, 3))
        drums(dr, len(prog), beat0, "half" if sparse else "drive")
    return s, n


def song_stage_b():
    a = (["Gm", "Eb", "F", "Gm"] * 2 + ["Cm", "Eb", "F", "D"] + ["Gm", "Eb", "F", "Gm"] +
         ["Eb", "F", "D", "D"])
    b = ["Cm", "Ab", "Bb", "Gm"] * 2 + ["Eb", "F", "Gm", "Gm"] + ["Cm", "Eb", "F", "D"]
    c = ["Gm", "Eb", "Cm", "D"] * 2
    plan, bars = sections([(a, dict(seed=4)), (b, dict(seed=34, octave=6)),
                           (c, dict(seed=44, sparse=True)), (a, dict(seed=54))])
    t, n, bars = fit(146, bars, min_secs=STAGE_MIN_SECS)
    s = Song(t, bars * 4)
    bs, pd, ar, mel, dr = (s.part(0, 39, 104), s.part(1, 62, 92, 80), s.part(2, 80, 62, 30),
                           s.part(3, 84, 90, 64, 40), s.part(9, 0, 110))
    for beat0, prog, arr in plan:
        sparse = arr.get("sparse")
        bass(bs, prog, len(prog), beat0, 2, "half" if sparse else "gallop")
        if sparse:
            pad(pd, prog, beat0, 4, vel=70)
        else:
            pad(pd, prog, beat0, 4, vel=84, stab=[(0, 0.4), (0.75, 0.4), (2.5, 0.4), (3, 0.9)])
        arp(ar, prog, beat0, 5, step=0.25, vel=60)
        melody(mel, prog, beat0, NOTE["G"], MINOR, arr.get("octave", 5), seed=arr["seed"],
               rhythms=(2, 4) if sparse else (1, 3, 5))
        drums(dr, len(prog), beat0, "half" if sparse else "rock")
    return s, n


def song_boss_a():
    a = ["Cm", "Cm", "Ab", "Bb", "Cm", "Cm", "Ab", "G", "Fm", "Ab", "G", "G"] + \
        ["Cm", "Ab", "Bb", "G", "Cm", "G"]
    b = ["Fm", "Fm", "Db", "Eb", "Fm", "Ab", "G", "G"] * 2
    c = ["Cm", "Ab", "Fm", "G"] * 2
    plan, bars = sections([(a, dict(seed=5)), (b, dict(seed=35)), (c, dict(seed=45, sparse=True)),
                           (a, dict(seed=55, octave=6))])
    t, n, bars = fit(132, bars, min_secs=STAGE_MIN_SECS)
    s = Song(t, bars * 4)
    pw, bs, pd, mel, timp, dr = (s.part(0, 30, 88, 44), s.part(1, 38, 110), s.part(2, 48, 90, 84),
                                 s.part(3, 61, 96, 64, 40), s.part(4, 47, 100), s.part(9, 0, 116))
    for beat0, prog, arr in plan:
        sparse = arr.get("sparse")
        if not sparse:
            power(pw, prog, beat0, 3, vel=96,
                  rhythm=[(0, 0.25), (0.5, 0.25), (0.75, 0.25), (1.5, 0.5), (2, 0.25), (2.5, 0.25),
                          (2.75, 0.25), (3.5, 0.5)])
        bass(bs, prog, len(prog), beat0, 2, "half" if sparse else "gallop")
        pad(pd, prog, beat0, 4, vel=80, stab=None if sparse else
            [(0, 0.25), (0.5, 0.25), (1, 0.5), (3, 0.9)])
        melody(mel, prog, beat0, NOTE["C"], MINOR, arr.get("octave", 5), seed=arr["seed"],
               rhythms=(2, 4, 0))
        for bar, name in enumerate(prog):
            r, _ = chord(name)
            timp.append((beat0 + bar * 4, 1, 36 + r, 110))
            timp.append((beat0 + bar * 4 + 3.5, 0.5, 36 + r, 90))
        drums(dr, len(prog), beat0, "half" if sparse else "heavy")
    return s, n


def song_boss_b():
    a = (["F#m", "G", "F#m", "E"] * 2 + ["Bm", "G", "C#", "C#"] + ["F#m", "G", "F#m", "E"] +
         ["D", "C#"])
    b = ["Bm", "Bm", "G", "A", "Bm", "D", "C#", "C#"] * 2
    c = ["F#m", "D", "Bm", "C#"] * 2
    plan, bars = sections([(a, dict(seed=6)), (b, dict(seed=36)), (c, dict(seed=46, sparse=True)),
                           (a, dict(seed=56))])
    t, n, bars = fit(138, bars, min_secs=STAGE_MIN_SECS)
    s = Song(t, bars * 4)
    p0, p1, bs, ar, mel, dr = (s.part(0, 52, 96), s.part(1, 61, 92, 90), s.part(2, 38, 110),
                               s.part(3, 81, 60, 30), s.part(4, 30, 80, 60, 40), s.part(9, 0, 114))
    for beat0, prog, arr in plan:
        sparse = arr.get("sparse")
        pad(p0, prog, beat0, 5, vel=76)
        if not sparse:
            pad(p1, prog, beat0, 4, vel=92, stab=[(0, 0.3), (1.5, 0.3), (2, 0.3), (3.5, 0.3)])
        bass(bs, prog, len(prog), beat0, 2, "half" if sparse else "drive")
        arp(ar, prog, beat0, 5, step=0.25, vel=58, pattern=(0, 1, 0, 2, 0, 3))
        melody(mel, prog, beat0, NOTE["F#"], MINOR, 5, seed=arr["seed"],
               rhythms=(2, 4) if sparse else (1, 3))
        drums(dr, len(prog), beat0, "half" if sparse else "heavy")
    return s, n


def song_ending():
    bpm, bars = 76, 10
    t, n, bars = fit(bpm, bars)
    s = Song(t, bars * 4)
    prog = ["F", "C", "Dm", "Bb", "F", "C", "Bb", "Bb", "Gm", "C"][:bars]
    piano = s.part(0, 0, 100, 64, 60)
    arp(piano, prog, 0, 4, step=0.5, vel=64, pattern=(0, 1, 2, 3, 2, 1, 2, 1))
    bass(s.part(1, 32, 90), prog, bars, 0, 3, "whole")
    pad(s.part(2, 49, 80, 64, 70), prog, 0, 5, vel=60)
    melody(s.part(3, 73, 92, 64, 70), prog, 0, NOTE["F"], MAJOR, 6, seed=7, vel=84, rhythms=(2, 4),
           phrase=2)
    return s, n


def song_scores():
    bpm, bars = 118, 16
    t, n, bars = fit(bpm, bars)
    s = Song(t, bars * 4)
    prog = ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "F", "G", "C", "C"]
    pad(s.part(0, 4, 84), prog, 0, 4, vel=70, stab=[(0, 1.4), (1.5, 0.4), (2, 1.4), (3.5, 0.4)])
    bass(s.part(1, 33, 96), prog, bars, 0, 3, "walk")
    melody(s.part(2, 11, 100, 70, 60), prog, 0, NOTE["C"], MAJOR, 6, seed=8, rhythms=(0, 1, 5))
    drums(s.part(9, 0, 90), bars, 0, "light")
    return s, n


SONGS = {1: song_title, 12: song_select, 15: song_stage_a, 16: song_boss_a, 17: song_stage_b,
         18: song_boss_b, 19: song_ending, 22: song_scores}


def render(song, n):
    with tempfile.TemporaryDirectory() as d:
        mid = os.path.join(d, "a.mid")
        raw = os.path.join(d, "a.raw")
        low = os.path.join(d, "b.raw")
        with open(mid, "wb") as f:
            f.write(song.midi(3))
        subprocess.run(["fluidsynth", "-q", "-n", "-i", "-C", "0", "-R", "1", "-g", "0.6",
                        "-r", "44100", "-T", "raw", "-O", "float", "-F", raw, SOUNDFONT, mid],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["sox", "-R", "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "2",
                        "-r", "44100", raw, "-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1",
                        "-r", "11025", low, "remix", "1,2", "rate", "-v"], check=True)
        a = array.array("f")
        with open(low, "rb") as f:
            a.frombytes(f.read())
    x = list(a[n:2 * n])
    tail = a[2 * n:2 * n + 512]
    for k in range(len(tail)):
        t = k / len(tail)
        x[k] = x[k] * t + tail[k] * (1 - t)
    return x


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    for rid, fn in sorted(SONGS.items()):
        song, n = fn()
        x = render(song, n)
        rms = math.sqrt(sum(v * v for v in x) / len(x))
        peak = max(abs(v) for v in x)
        g = min(0.2 / max(rms, 1e-9), 0.95 / max(peak, 1e-9))
        pcm = [max(-32768, min(32767, int(round(v * g * 32767)))) for v in x]
        assert len(pcm) % wav.PER_BLOCK == 0
        with open(os.path.join(folder, "%d.wav" % rid), "wb") as f:
            f.write(wav.adpcm_wav(pcm))
        print("WAV", rid, "%.1f s" % (len(pcm) / 11025), flush=True)
