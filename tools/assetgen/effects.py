"""Sound effects, synthesised here from oscillators, seeded noise, filters and envelopes."""
import math
import os
import random

import wav

TAU = 2 * math.pi
# The game starts a voice for every explosion, hit and gem, and a bomb can set
# off a dozen of the same sound in one frame, which then add up sample for
# sample; the mixer only clamps. Effects are therefore made this far below full
# scale, so that a busy stage at the default volumes keeps clear of it.
EFFECT_LEVEL = 0.3


class Synth:
    def __init__(self, rate, seconds, seed):
        self.rate = rate
        self.n = int(rate * seconds)
        self.buf = [0.0] * self.n
        self.rnd = random.Random(seed)

    def tone(self, start, dur, f0, f1=None, amp=0.5, shape="sine", attack=0.004, decay=None,
             vibrato=0.0, curve=1.0):
        """A tone gliding from f0 to f1 (exponentially), with an attack and an exponential or
        linear release; shape sine, square, saw or tri."""
        f1 = f0 if f1 is None else f1
        a = int(start * self.rate)
        m = int(dur * self.rate)
        ph = 0.0
        for k in range(m):
            if a + k >= self.n:
                break
            t = k / max(1, m - 1)
            f = f0 * (f1 / f0) ** (t ** curve)
            if vibrato:
                f *= 1 + vibrato * math.sin(TAU * 6 * k / self.rate)
            ph += f / self.rate
            p = ph % 1.0
            if shape == "sine":
                v = math.sin(TAU * p)
            elif shape == "square":
                v = 0.6 if p < 0.5 else -0.6
            elif shape == "saw":
                v = 2 * p - 1
            else:
                v = 4 * abs(p - 0.5) - 1
            env = min(1.0, k / max(1, attack * self.rate))
            env *= math.exp(-k / (decay * self.rate)) if decay else (1 - t)
            self.buf[a + k] += amp * v * env

    def noise(self, start, dur, amp=0.5, cut0=0.5, cut1=0.05, decay=None, attack=0.002, hp=False):
        """Filtered noise; cut is the one-pole coefficient (0..1, higher = brighter)."""
        a = int(start * self.rate)
        m = int(dur * self.rate)
        y = 0.0
        for k in range(m):
            if a + k >= self.n:
                break
            t = k / max(1, m - 1)
            c = cut0 + (cut1 - cut0) * t
            x = self.rnd.uniform(-1, 1)
            y += c * (x - y)
            v = x - y if hp else y
            env = min(1.0, k / max(1, attack * self.rate))
            env *= math.exp(-k / (decay * self.rate)) if decay else (1 - t)
            self.buf[a + k] += amp * v * env

    def samples(self, peak=0.85):
        # A few milliseconds of fade at the end so that nothing clicks.
        f = int(0.004 * self.rate)
        for k in range(f):
            self.buf[self.n - 1 - k] *= k / f
        return wav.to_int16(self.buf, peak * EFFECT_LEVEL)

    def saturate(self, drive):
        """Soft-limits the sound: the same loudness from a lower peak, so that
        explosions started together stack up less."""
        m = max(1e-9, max(abs(v) for v in self.buf))
        k = math.tanh(drive)
        self.buf = [math.tanh(drive * v / m) / k for v in self.buf]


def explosion(seed, secs, low=50):
    s = Synth(11025, secs, seed)
    s.noise(0, secs, 1.0, 0.9, 0.02, decay=secs / 4)
    s.noise(0, 0.08, 0.6, 0.95, 0.6, hp=True)
    s.tone(0, secs * 0.7, low * 2, low, 0.9, "sine", decay=secs / 5)
    s.saturate(2.5)
    return s


def e_explosion():
    return wav.adpcm_wav(explosion(2, 0.9).samples())


def e_hit():
    s = Synth(11025, 0.07, 3)
    s.noise(0, 0.05, 0.7, 0.9, 0.5, hp=True, decay=0.015)
    s.tone(0, 0.07, 1900, 1200, 0.5, "square", decay=0.02)
    # Every shot that lands plays it; at full power a score of them start in
    # one frame.
    return wav.pcm16_wav(s.samples(0.15), 11025)


def e_confirm():
    s = Synth(22050, 0.3, 4)
    s.tone(0, 0.1, 880, amp=0.4, shape="square", decay=0.06)
    s.tone(0.07, 0.23, 1320, amp=0.45, shape="square", decay=0.08)
    s.tone(0.07, 0.23, 2640, amp=0.12, shape="sine", decay=0.06)
    return wav.pcm16_wav(s.samples(0.6), 22050)


def e_move():
    s = Synth(22050, 0.05, 5)
    s.tone(0, 0.05, 1250, 1150, 0.5, "tri", decay=0.02)
    return wav.pcm16_wav(s.samples(0.5), 22050)


def e_warning():
    s = Synth(11025, 2.0, 6)
    for k in range(4):
        s.tone(k * 0.5, 0.25, 620, 640, 0.5, "square", attack=0.01, decay=0.5)
        s.tone(k * 0.5 + 0.25, 0.25, 830, 850, 0.5, "square", attack=0.01, decay=0.5)
    return wav.adpcm_wav(s.samples())


def arpeggio(seed, notes, step, dur, shape="square", rate=11025, tail=0.2):
    s = Synth(rate, step * len(notes) + tail + dur, seed)
    for k, f in enumerate(notes):
        s.tone(k * step, dur, f, amp=0.4, shape=shape, decay=dur / 3)
        s.tone(k * step, dur, f * 2, amp=0.1, shape="sine", decay=dur / 4)
    return s


def e_item():
    return wav.adpcm_wav(arpeggio(7, [523, 659, 784, 1047], 0.05, 0.15).samples())


def e_extra():
    notes = [392, 523, 659, 784, 659, 784, 1047]
    s = arpeggio(8, notes, 0.09, 0.3, tail=0.3)
    return wav.adpcm_wav(s.samples())


def e_gem():
    s = Synth(22050, 0.16, 9)
    s.tone(0, 0.16, 2637, amp=0.4, shape="sine", decay=0.05)
    s.tone(0.03, 0.13, 3951, amp=0.3, shape="sine", decay=0.04)
    return wav.pcm16_wav(s.samples(0.55), 22050)


def e_shield():
    s = Synth(11025, 0.5, 10)
    s.noise(0, 0.5, 0.5, 0.1, 0.6, attack=0.15)
    s.tone(0, 0.5, 300, 900, 0.5, "tri", attack=0.1, vibrato=0.02)
    return wav.pcm8_wav(s.samples(0.7), 11025)


def e_death():
    s = explosion(11, 1.6, low=40)
    s.noise(0.25, 1.2, 0.6, 0.5, 0.02, decay=0.3)
    return wav.adpcm_wav(s.samples())


def e_zap():
    s = Synth(11025, 0.3, 13)
    s.tone(0, 0.3, 2200, 280, 0.6, "saw", decay=0.12, curve=0.5)
    s.tone(0, 0.3, 2230, 290, 0.3, "square", decay=0.1, curve=0.5)
    return wav.adpcm_wav(s.samples())


def e_scout():
    s = Synth(11025, 0.45, 14)
    s.tone(0, 0.12, 700, 1400, 0.4, "square", decay=0.1)
    s.tone(0.12, 0.3, 1400, amp=0.35, shape="square", decay=0.1, vibrato=0.03)
    s.noise(0, 0.2, 0.2, 0.6, 0.3, hp=True, decay=0.05)
    return wav.adpcm_wav(s.samples())


def e_bomb():
    s = Synth(11025, 1.3, 20)
    s.noise(0, 0.35, 0.5, 0.05, 0.8, attack=0.3)
    s.tone(0, 0.35, 200, 1600, 0.3, "saw", attack=0.3, curve=2)
    b = explosion(21, 1.0, low=45)
    for k in range(len(b.buf)):
        if int(0.3 * 11025) + k < s.n:
            s.buf[int(0.3 * 11025) + k] += b.buf[k]
    return wav.adpcm_wav(s.samples())


def e_result():
    s = arpeggio(22, [784, 1047, 1319], 0.07, 0.35, shape="tri", tail=0.05)
    return wav.adpcm_wav(s.samples())


def e_charged():
    s = Synth(11025, 0.45, 23)
    s.tone(0, 0.25, 400, 1600, 0.35, "tri", attack=0.02, decay=0.5, curve=0.7)
    s.tone(0.22, 0.23, 2093, amp=0.45, shape="sine", decay=0.08)
    s.tone(0.22, 0.23, 3136, amp=0.2, shape="sine", decay=0.05)
    return wav.adpcm_wav(s.samples())


def e_powerup():
    s = Synth(11025, 0.7, 24)
    for k, f in enumerate([262, 330, 392, 523, 659, 784, 1047]):
        s.tone(k * 0.06, 0.2, f, f * 1.02, 0.35, "square", decay=0.08)
    s.tone(0, 0.7, 200, 800, 0.15, "tri", attack=0.05)
    return wav.adpcm_wav(s.samples())


def e_roar():
    s = Synth(11025, 1.5, 25)
    s.tone(0, 1.5, 70, 52, 0.5, "saw", attack=0.1, vibrato=0.04)
    s.tone(0, 1.5, 71.5, 53, 0.5, "saw", attack=0.1, vibrato=0.05)
    s.tone(0, 1.5, 105, 78, 0.3, "square", attack=0.15)
    s.noise(0, 1.5, 0.4, 0.2, 0.04, attack=0.1)
    return wav.adpcm_wav(s.samples())


EFFECTS = {2: e_explosion, 3: e_hit, 4: e_confirm, 5: e_move, 6: e_warning, 7: e_item, 8: e_extra,
           9: e_gem, 10: e_shield, 11: e_death, 13: e_zap, 14: e_scout, 20: e_bomb, 21: e_result,
           23: e_charged, 24: e_powerup, 25: e_roar}


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    for rid, fn in sorted(EFFECTS.items()):
        with open(os.path.join(folder, "%d.wav" % rid), "wb") as f:
            f.write(fn())
        print("WAV", rid, flush=True)
