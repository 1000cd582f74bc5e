"""WAV files in the three layouts the game reads, and our IMA ADPCM encoder.

IMA ADPCM: mono, 11025 Hz, 256-byte blocks of 505 samples, a 20-byte fmt chunk
(cbSize 2, samples per block), a fact chunk, data at file offset 60.
PCM: a 16-byte fmt chunk and the data at file offset 44; 16-bit signed or 8-bit unsigned.
"""
import struct

INDEX_TABLE = [-1, -1, -1, -1, 2, 4, 6, 8] * 2
STEP_TABLE = [
    7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66,
    73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408,
    449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066,
    2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794,
    32767]
BLOCK = 256
PER_BLOCK = 505


def _step(pred, index, nib):
    step = STEP_TABLE[index]
    diff = step >> 3
    if nib & 4: diff += step
    if nib & 2: diff += step >> 1
    if nib & 1: diff += step >> 2
    pred = pred - diff if nib & 8 else pred + diff
    pred = max(-32768, min(32767, pred))
    index = max(0, min(88, index + INDEX_TABLE[nib]))
    return pred, index


def adpcm_encode(samples):
    """samples: ints in -32768..32767, padded with silence to whole blocks."""
    n = (len(samples) + PER_BLOCK - 1) // PER_BLOCK
    samples = list(samples) + [0] * (n * PER_BLOCK - len(samples))
    out = bytearray()
    index = 0
    for b in range(n):
        blk = samples[b * PER_BLOCK:(b + 1) * PER_BLOCK]
        pred = blk[0]
        out += struct.pack("<hBB", pred, index, 0)
        nibs = []
        for s in blk[1:]:
            # Try the nibble the standard rule gives and its neighbours; keep the closest.
            step = STEP_TABLE[index]
            diff = s - pred
            nib = 8 if diff < 0 else 0
            diff = abs(diff)
            if diff >= step: nib |= 4; diff -= step
            if diff >= step >> 1: nib |= 2; diff -= step >> 1
            if diff >= step >> 2: nib |= 1
            best = None
            for cand in {nib, (nib & 8) | min(7, (nib & 7) + 1), (nib & 8) | max(0, (nib & 7) - 1)}:
                p2, i2 = _step(pred, index, cand)
                err = abs(p2 - s)
                if best is None or err < best[0]:
                    best = (err, cand, p2, i2)
            _, nib, pred, index = best
            nibs.append(nib)
        for k in range(0, 504, 2):
            out.append(nibs[k] | (nibs[k + 1] << 4))
    return bytes(out)


def adpcm_decode(data):
    out = []
    for b in range(len(data) // BLOCK):
        blk = data[b * BLOCK:(b + 1) * BLOCK]
        pred, index, _ = struct.unpack("<hBB", blk[:4])
        out.append(pred)
        for byte in blk[4:]:
            for nib in (byte & 15, byte >> 4):
                pred, index = _step(pred, index, nib)
                out.append(pred)
    return out


def riff(chunks):
    body = b"WAVE" + b"".join(struct.pack("<4sI", t, len(d)) + d + (b"\0" if len(d) & 1 else b"")
                              for t, d in chunks)
    return struct.pack("<4sI", b"RIFF", len(body)) + body


def adpcm_wav(samples, rate=11025):
    data = adpcm_encode(samples)
    blocks = len(data) // BLOCK
    fmt = struct.pack("<HHIIHHHH", 17, 1, rate, rate * BLOCK // PER_BLOCK, BLOCK, 4, 2, PER_BLOCK)
    fact = struct.pack("<I", blocks * PER_BLOCK)
    w = riff([(b"fmt ", fmt), (b"fact", fact), (b"data", data)])
    assert w[60:60 + BLOCK] == data[:BLOCK] and w[20:22] == b"\x11\x00"
    return w


def pcm16_wav(samples, rate):
    n = len(samples) - len(samples) % 2  # whole 4-byte groups
    data = struct.pack("<%dh" % n, *samples[:n])
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate * 2, 2, 16)
    w = riff([(b"fmt ", fmt), (b"data", data)])
    assert w[44:48] == data[:4]
    return w


def pcm8_wav(samples, rate):
    n = len(samples) - len(samples) % 4
    data = bytes(max(0, min(255, (s >> 8) + 128)) for s in samples[:n])
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    return riff([(b"fmt ", fmt), (b"data", data)])


def to_int16(xs, peak=0.89):
    """Floats -> int16 normalised to the given peak (no clipping)."""
    m = max(1e-9, max(abs(x) for x in xs))
    g = peak * 32767 / m
    return [int(round(x * g)) for x in xs]
