#!/usr/bin/env python3
"""Sound synthesizer: writes every sound effect and music loop of the game from its parameters
(assets/Resources/Audio/Sounds/<Name>.wav, assets/Resources/Audio/Music/<Name>.wav). Mono, 16-bit PCM,
22050 Hz; the output is the same bytes on every run (seeded noise, no clock), so the files are committed and
`--check` tells when they no longer match the script.

    python3 tools/audio/synth.py            # writes everything
    python3 tools/audio/synth.py --check    # exit 1 when a committed file differs from what the script makes
"""
import argparse
import io
import math
import os
import random
import struct
import sys
import wave

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "Resources", "Audio")
RATE = 22050
TAU = 2.0 * math.pi


def frames(seconds):
    return int(round(seconds * RATE))


# --- building blocks: each returns a list of floats in -1..1 ------------------------------------------

def tone(seconds, freq, shape="sine", freq_end=None, vibrato=(0.0, 0.0)):
    """An oscillator; the pitch glides exponentially from freq to freq_end; vibrato = (rate Hz, depth)."""
    n = frames(seconds)
    out = [0.0] * n
    phase = 0.0
    end = freq_end if freq_end is not None else freq
    for i in range(n):
        t = i / RATE
        f = freq * (end / freq) ** (i / max(1, n - 1))
        if vibrato[1]:
            f *= 1.0 + vibrato[1] * math.sin(TAU * vibrato[0] * t)
        phase = (phase + f / RATE) % 1.0
        if shape == "sine":
            v = math.sin(TAU * phase)
        elif shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif shape == "triangle":
            v = 4.0 * abs(phase - 0.5) - 1.0
        else:  # saw
            v = 2.0 * phase - 1.0
        out[i] = v
    return out


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(frames(seconds))]


def lowpass(signal, cutoff, cutoff_end=None):
    """One-pole low-pass; the cut-off glides linearly to cutoff_end."""
    out = [0.0] * len(signal)
    y = 0.0
    end = cutoff if cutoff_end is None else cutoff_end
    n = max(1, len(signal) - 1)
    for i, x in enumerate(signal):
        c = cutoff + (end - cutoff) * i / n
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (x - y)
        out[i] = y
    return out


def highpass(signal, cutoff):
    low = lowpass(signal, cutoff)
    return [x - l for x, l in zip(signal, low)]


def envelope(signal, attack=0.005, decay=None, release=0.01):
    """Linear attack, then an exponential decay (time constant `decay` seconds) or a hold, then a short
    linear release at the end so nothing clicks."""
    n = len(signal)
    a, r = frames(attack), frames(release)
    out = [0.0] * n
    for i, x in enumerate(signal):
        g = min(1.0, i / a) if a else 1.0
        if decay:
            g *= math.exp(-max(0, i - a) / (decay * RATE))
        if r and i > n - r:
            g *= (n - i) / r
        out[i] = x * g
    return out


def mix(*parts):
    """Sums (signal, gain, start seconds) parts into one signal as long as the longest."""
    n = max(frames(start) + len(sig) for sig, _, start in parts)
    out = [0.0] * n
    for sig, gain, start in parts:
        o = frames(start)
        for i, x in enumerate(sig):
            out[o + i] += x * gain
    return out


def normalize(signal, peak=0.85):
    top = max(1e-9, max(abs(x) for x in signal))
    return [x * peak / top for x in signal]


def note(name):
    """Frequency of a note name like "C4", "F#3", "Bb5"."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base = steps[name[0]]
    rest = name[1:]
    if rest[0] in "#b":
        base += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 440.0 * 2 ** ((base + 12 * (int(rest) - 4)) / 12)


# --- sound effects ---------------------------------------------------------------------------------

def button_click():
    body = envelope(tone(0.04, 1900, "sine", 1300), attack=0.001, decay=0.008)
    tick = envelope(highpass(noise(0.02, 1), 3000), attack=0.0005, decay=0.003)
    return normalize(mix((body, 1.0, 0), (tick, 0.5, 0)), 0.7)


def level_button():
    thunk = envelope(lowpass(tone(0.16, 260, "square", 140), 1800), attack=0.002, decay=0.04)
    click = envelope(highpass(noise(0.03, 2), 2000), attack=0.0005, decay=0.006)
    return normalize(mix((thunk, 1.0, 0), (click, 0.4, 0)), 0.8)


def mechanism_start():
    hum = lowpass(tone(0.45, 70, "saw", 110), 600)
    grind = lowpass(noise(0.45, 3), 900, 2500)
    clank = envelope(tone(0.08, 520, "square", 300), attack=0.001, decay=0.02)
    body = envelope(mix((hum, 0.8, 0), (grind, 0.5, 0)), attack=0.04, decay=0.25, release=0.05)
    return normalize(mix((body, 1.0, 0), (clank, 0.35, 0)), 0.75)


def trampoline():
    boing = envelope(tone(0.42, 180, "sine", 420, vibrato=(18, 0.06)), attack=0.003, decay=0.14)
    twang = envelope(tone(0.42, 360, "triangle", 840, vibrato=(18, 0.06)), attack=0.003, decay=0.08)
    return normalize(mix((boing, 1.0, 0), (twang, 0.35, 0)), 0.8)


def arrow_shot():
    whoosh = envelope(lowpass(highpass(noise(0.22, 4), 500), 1500, 6000), attack=0.03, decay=0.07)
    string = envelope(tone(0.1, 210, "triangle", 190), attack=0.001, decay=0.03)
    return normalize(mix((whoosh, 1.0, 0), (string, 0.6, 0)), 0.7)


def arrow_hit():
    thud = envelope(tone(0.12, 150, "sine", 70), attack=0.001, decay=0.03)
    knock = envelope(lowpass(noise(0.05, 5), 2500), attack=0.0005, decay=0.01)
    return normalize(mix((thud, 1.0, 0), (knock, 0.7, 0)), 0.8)


def bomb_fuse():
    # One second of crackling hiss that loops seamlessly: steady noise, no envelope, plus sparse pops.
    hiss = highpass(noise(1.0, 6), 2500)
    rng = random.Random(7)
    pops = [0.0] * len(hiss)
    for _ in range(14):
        at = rng.randrange(0, len(hiss) - 200)
        for i in range(200):
            pops[at + i] += rng.uniform(-1, 1) * math.exp(-i / 30)
    return normalize([h * 0.5 + p * 0.5 for h, p in zip(hiss, pops)], 0.45)


def explosion():
    # Mostly noise: a one-pole filter takes much of its level, so it goes in louder than the rumble under it.
    blast = envelope(lowpass(noise(1.3, 8), 3000, 250), attack=0.002, decay=0.3, release=0.1)
    rumble = envelope(tone(1.3, 60, "sine", 32), attack=0.005, decay=0.45, release=0.1)
    crack = envelope(highpass(noise(0.08, 9), 1500), attack=0.0005, decay=0.02)
    return normalize(mix((blast, 3.0, 0), (rumble, 0.35, 0), (crack, 0.6, 0)), 0.9)


def death():
    fall = envelope(tone(0.55, 520, "triangle", 140), attack=0.005, decay=0.25, release=0.05)
    thump = envelope(tone(0.15, 90, "sine", 50), attack=0.001, decay=0.05)
    return normalize(mix((fall, 1.0, 0), (thump, 0.9, 0.38)), 0.8)


def arpeggio(notes, step, length, shape="triangle", decay=0.18):
    parts = []
    for i, name in enumerate(notes):
        f = note(name)
        parts.append((envelope(tone(length, f, shape), attack=0.004, decay=decay), 1.0, i * step))
        parts.append((envelope(tone(length, 2 * f, "sine"), attack=0.004, decay=decay / 2), 0.25, i * step))
    return mix(*parts)


def win():
    return normalize(arpeggio(["C5", "E5", "G5", "C6"], 0.11, 0.5), 0.8)


def skin_rescued():
    rise = arpeggio(["G5", "B5", "D6", "G6", "B6"], 0.07, 0.45, "sine", 0.2)
    shimmer = envelope(tone(0.8, 2600, "sine", vibrato=(11, 0.02)), attack=0.15, decay=0.2)
    return normalize(mix((rise, 1.0, 0), (shimmer, 0.18, 0.25)), 0.75)


def chest_open():
    creak = envelope(lowpass(tone(0.32, 110, "saw", 170, vibrato=(23, 0.1)), 1200), attack=0.02, decay=0.12)
    latch = envelope(highpass(noise(0.04, 10), 1500), attack=0.0005, decay=0.008)
    chime = arpeggio(["E6", "A6"], 0.08, 0.5, "sine", 0.15)
    return normalize(mix((latch, 0.6, 0), (creak, 0.8, 0.02), (chime, 0.7, 0.3)), 0.75)


def shop_select():
    blip = envelope(tone(0.09, 1200, "square", 1700), attack=0.001, decay=0.025)
    return normalize(lowpass(blip, 5000), 0.55)


# --- music loops -----------------------------------------------------------------------------------

def loop(bpm, bars, chords, lead, lead_shape, bass_shape, hat_gain, seed):
    """A seamless loop of whole bars in 4/4: a bass note on every beat, the chord as a soft pad, a lead
    line of (beat, note, beats) and hi-hats on the off-beats. Tails past the end wrap to the start."""
    beat = 60.0 / bpm
    n = frames(beat * 4 * bars)
    out = [0.0] * n

    def add(signal, gain, start):
        o = frames(start)
        for i, x in enumerate(signal):
            out[(o + i) % n] += x * gain

    for bar in range(bars):
        root, third, fifth = chords[bar % len(chords)]
        for b in range(4):
            t = (bar * 4 + b) * beat
            add(envelope(lowpass(tone(beat * 0.9, note(root) / 2, bass_shape), 700), attack=0.005, decay=beat * 0.5),
                0.5, t)
            add(envelope(highpass(noise(0.05, seed + bar * 4 + b), 6000), attack=0.001, decay=0.012), hat_gain,
                t + beat / 2)
        pad = mix(*((tone(beat * 4, note(x), "triangle"), 1.0, 0) for x in (root, third, fifth)))
        add(envelope(lowpass(pad, 1200), attack=beat * 0.5, release=beat * 0.5), 0.12, bar * 4 * beat)
    for at, name, length in lead:
        add(envelope(tone(length * beat, note(name), lead_shape), attack=0.01, decay=length * beat * 0.6), 0.3,
            at * beat)
    return normalize(out, 0.45)


def music_main():
    chords = [("C4", "E4", "G4"), ("A3", "C4", "E4"), ("F3", "A3", "C4"), ("G3", "B3", "D4")]
    melody = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5", "E5", "C5", "A4", "C5", "D5", "B4", "G4", "B4"]
    lead = [(bar * 4 + i * 1, melody[(bar * 4 + i) % len(melody)], 0.9) for bar in range(6) for i in range(4)]
    return loop(120, 6, chords, lead, "square", "saw", 0.12, 100)


def music_shop():
    chords = [("F4", "A4", "C5"), ("D4", "F4", "A4"), ("Bb3", "D4", "F4"), ("C4", "E4", "G4")]
    melody = ["A5", "C6", "A5", "F5", "G5", "A5", "F5", "D5", "F5", "E5", "D5", "C5"]
    lead = [(bar * 4 + i * 2 + 0.5, melody[(bar * 2 + i) % len(melody)], 1.5) for bar in range(6) for i in range(2)]
    return loop(100, 4, chords, lead, "sine", "triangle", 0.06, 200)


SOUNDS = {
    "Sounds/ButtonClick": button_click,
    "Sounds/LevelButton": level_button,
    "Sounds/MechanismStart": mechanism_start,
    "Sounds/Trampoline": trampoline,
    "Sounds/ArrowShot": arrow_shot,
    "Sounds/ArrowHit": arrow_hit,
    "Sounds/BombFuse": bomb_fuse,
    "Sounds/Explosion": explosion,
    "Sounds/Death": death,
    "Sounds/Win": win,
    "Sounds/SkinRescued": skin_rescued,
    "Sounds/ChestOpen": chest_open,
    "Sounds/ShopSelect": shop_select,
    "Music/Main": music_main,
    "Music/Shop": music_shop,
}


def encode(signal):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(round(x * 32767))))) for x in signal))
    return buffer.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare with the committed files, write nothing")
    args = parser.parse_args()
    stale = []
    for name, make in SOUNDS.items():
        data = encode(make())
        file = os.path.join(OUT, name + ".wav")
        if args.check:
            try:
                with open(file, "rb") as f:
                    same = f.read() == data
            except OSError:
                same = False
            if not same:
                stale.append(os.path.relpath(file, ROOT))
        else:
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "wb") as f:
                f.write(data)
    if stale:
        print("synth.py: these files differ from what tools/audio/synth.py makes (run it and commit):", file=sys.stderr)
        for file in stale:
            print("  " + file, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
