"""Sampled instrument notes that nobody here played, for the cycle reading:
rendered from Debian's General MIDI sound set (package timgm6mb-soundfont)
by fluidsynth (package fluidsynth), or by timidity with freepats where
fluidsynth is missing, as 16-bit mono 44.1 kHz WAV files; with them the hard
cases of a reading (loud partials, vibrato, a late start, a single cycle
mostly a buzz at half the sample rate) and sounds of no pitch.

Each pitched sound has a reference period measured here, without the
reading: the least-squares lag near a long multiple of the period that its
key names (a long lag divides the lag's error by the multiple), over the
steady part of the note. The cycle reading's test and bench/pitch_compare.py
use the same table.

Run as a program it renders the table into a folder and lists it:
    real_notes.py FOLDER
"""
import math
import operator
import os
import shutil
import struct
import subprocess
import sys

RATE = 44100
SOUNDFONTS = ["/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"]
FREEPATS_CONFIG = "/etc/timidity/freepats.cfg"

# Each note sounds NOTE_SECONDS, then its release rings for GAP_SECONDS.
NOTE_SECONDS = 1.0
GAP_SECONDS = 0.6
# The steady part that the reference reads: after the attack, before the release.
STEADY = (0.15, 0.95)

# (name, General MIDI program, keys): three pitches of each instrument of
# every family, at its own range.
INSTRUMENTS = [
    ("piano", 0, (45, 57, 69)),
    ("electric piano", 4, (48, 60, 72)),
    ("harpsichord", 6, (45, 57, 69)),
    ("vibraphone", 11, (53, 65, 77)),
    ("marimba", 12, (48, 60, 72)),
    ("drawbar organ", 16, (45, 57, 69)),
    ("church organ", 19, (45, 57, 69)),
    ("nylon guitar", 24, (45, 52, 64)),
    ("steel guitar", 25, (40, 52, 64)),
    ("finger bass", 33, (33, 40, 45)),
    ("violin", 40, (57, 69, 81)),
    ("cello", 42, (36, 48, 57)),
    ("choir", 52, (57, 64, 72)),
    ("trumpet", 56, (58, 65, 70)),
    ("alto sax", 65, (49, 61, 68)),
    ("oboe", 68, (60, 69, 79)),
    ("clarinet", 71, (50, 62, 74)),
    ("piccolo", 72, (74, 86, 93)),
    ("flute", 73, (60, 72, 84)),
    ("square lead", 80, (45, 57, 69)),
    ("saw lead", 81, (45, 57, 69)),
]
NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
DRUMS = 9  # the percussion channel


def key_name(key):
    return NAMES[key % 12] + str(key // 12 - 1)


def key_hz(key):
    return 440.0 * 2 ** ((key - 69) / 12)


class Sound:
    """One file of the table: its name, its samples and the period that is
    right for it (0: no reading is right)."""

    def __init__(self, name, samples, nominal_period, family, rate=RATE):
        self.name = name
        self.rate = rate
        self.samples = samples
        self.nominal_period = nominal_period
        self.family = family
        self.reference = 0.0
        self.path = ""


# A MIDI event list: (seconds, bytes). A type 0 file at 960 ticks a second.
def midi_file(events):
    track = b""
    now = 0
    for seconds, message in sorted(events, key=lambda e: e[0]):
        ticks = int(round(seconds * 960))
        delta = ticks - now
        now = ticks
        out = [delta & 0x7F]
        delta >>= 7
        while delta:
            out.insert(0, 0x80 | (delta & 0x7F))
            delta >>= 7
        track += bytes(out) + message
    track += b"\x00\xff\x2f\x00"
    tempo = b"\x00\xff\x51\x03\x07\xa1\x20"  # 500000 us a quarter: 480 ticks a quarter, 960 a second
    track = tempo + track
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)


def note_events(at, channel, program, keys, velocity=100, controls=(), seconds=NOTE_SECONDS):
    events = [(at, bytes([0xC0 | channel, program]))]
    for control, value in controls:
        events.append((at, bytes([0xB0 | channel, control, value])))
    for key in keys:
        events.append((at + 0.01, bytes([0x90 | channel, key, velocity])))
        events.append((at + 0.01 + seconds, bytes([0x80 | channel, key, 0])))
    for control, _ in controls:
        events.append((at + NOTE_SECONDS + GAP_SECONDS - 0.05, bytes([0xB0 | channel, control, 0])))
    return events


# The sound sets, each with the renderer that plays it: (name, how, file).
# fluidsynth renders up to 96 kHz; above that timidity renders the same set
# through its own configuration of it.
SOUND_SETS = [
    ("TimGM6mb", "fluidsynth", "/usr/share/sounds/sf2/TimGM6mb.sf2", "/etc/timidity/timgm6mb.cfg"),
    ("FluidR3_GM", "fluidsynth", "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/etc/timidity/fluidr3_gm.cfg"),
    ("freepats", "timidity", None, FREEPATS_CONFIG),
]
FLUIDSYNTH_HIGHEST_RATE = 96000


def set_renderers():
    """Every installed sound set that can render at every rate of RATES:
    a list of (name, render), render as renderer()'s."""
    fluidsynth = shutil.which("fluidsynth")
    timidity = shutil.which("timidity")
    found = []
    for name, how, soundfont, config in SOUND_SETS:
        with_timidity = bool(timidity and os.path.exists(config))
        if how == "fluidsynth" and not (fluidsynth and os.path.exists(soundfont) and with_timidity):
            continue
        if how == "timidity" and not with_timidity:
            continue

        def render(midi, wav, reverb, rate=RATE, how=how, soundfont=soundfont, config=config):
            if how == "fluidsynth" and rate <= FLUIDSYNTH_HIGHEST_RATE:
                command = [fluidsynth, "-ni", "-q", "-g", "0.6", "-R", "1" if reverb else "0", "-C", "0",
                           "-r", str(rate), "-O", "s16", "-T", "wav", "-F", wav, soundfont, midi]
            else:
                # -k 0: timidity drops no voices on a busy machine, so that a
                # note renders to the same samples under any load.
                command = [timidity, "-c", config, "-Ow1S", "-k", "0", "-s", str(rate),
                           "-EFreverb=" + ("g" if reverb else "0"), "-EFchorus=0", "-o", wav, midi]
            subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        found.append((name, render))
    return found


def renderer():
    """The program that renders, as a function of (MIDI, WAV, reverb), and
    its name; None when neither fluidsynth with a sound set nor timidity with
    freepats is installed."""
    fluidsynth = shutil.which("fluidsynth")
    soundfont = next((s for s in SOUNDFONTS if os.path.exists(s)), None)
    if fluidsynth and soundfont:
        def render(midi, wav, reverb, rate=RATE):
            subprocess.run([fluidsynth, "-ni", "-q", "-g", "0.6", "-R", "1" if reverb else "0", "-C", "0",
                            "-r", str(rate), "-O", "s16", "-T", "wav", "-F", wav, soundfont, midi],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return render, "fluidsynth with " + os.path.basename(soundfont)
    timidity = shutil.which("timidity")
    if timidity and os.path.exists(FREEPATS_CONFIG):
        def render(midi, wav, reverb, rate=RATE):
            subprocess.run([timidity, "-c", FREEPATS_CONFIG, "-Ow1S", "-k", "0", "-s", str(rate),
                            "-EFreverb=" + ("g" if reverb else "0"), "-EFchorus=0", "-o", wav, midi],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return render, "timidity with freepats"
    return None, ""


def read_wav(path):
    """The samples of a 16-bit PCM WAV file, its channels mixed to one."""
    with open(path, "rb") as source:
        data = source.read()
    at = 12
    channels = 1
    while at + 8 <= len(data):
        name, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if name == b"fmt ":
            channels = struct.unpack("<H", data[at + 10:at + 12])[0]
        elif name == b"data":
            body = data[at + 8:at + 8 + size]
            values = struct.unpack("<%dh" % (len(body) // 2), body[:len(body) // 2 * 2])
            if channels == 1:
                return list(values)
            return [int(round(sum(values[k:k + channels]) / channels))
                    for k in range(0, len(values) - channels + 1, channels)]
        at += 8 + size + (size & 1)
    raise ValueError(path + ": no data chunk")


def write_wav(path, samples, rate=RATE):
    body = struct.pack("<%dh" % len(samples), *samples)
    header = (b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVEfmt " +
              struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16) + b"data" + struct.pack("<I", len(body)))
    with open(path, "wb") as out:
        out.write(header + body)


def clamp(value):
    return max(-32768, min(32767, int(round(value))))


class Noise:
    """The same noise on every machine."""

    def __init__(self, seed=12345):
        self.state = seed

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / float(1 << 23) - 1


def additive(hz, partials, seconds, noise_level=0.0, vibrato=None):
    """A tone of `partials` (harmonic, amplitude in full scale) at `hz`, with
    a little noise, and a vibrato (rate in Hz, depth in cents) if given."""
    noise = Noise()
    out = []
    phase = 0.0
    for k in range(int(seconds * RATE)):
        f = hz
        if vibrato:
            f = hz * 2 ** (vibrato[1] / 1200 * math.sin(2 * math.pi * vibrato[0] * k / RATE))
        value = sum(a * math.sin(h * phase) for h, a in partials)
        out.append(clamp(32767 * (value + noise_level * noise.next())))
        phase += 2 * math.pi * f / RATE
    return out


def buzz_cycle():
    """One cycle of 300 samples whose energy is mostly a buzz at half the
    sample rate, as single-cycle waves of some wavetable libraries are."""
    return [clamp(26000 * (1 if k % 2 == 0 else -1) * (0.6 + 0.4 * math.cos(2 * math.pi * k / 300))
                  + 9000 * math.sin(2 * math.pi * k / 300)) for k in range(300)]


def rendered(folder, render):
    """The notes rendered by `render` (renderer()'s function) at 44.1 kHz: a
    list of Sound, not yet written."""
    events = []
    reverb_events = []
    placed = []  # (name, key of its pitch or None, start in seconds, family, nominal period multiple)
    at = 0.0
    step = NOTE_SECONDS + GAP_SECONDS

    def place(name, channel, program, keys, family, pitch_key, multiple=1, controls=(), velocity=100):
        nonlocal at
        events.extend(note_events(at, channel, program, keys, velocity, controls))
        placed.append((name, pitch_key, at, family, multiple))
        at += step

    for name, program, keys in INSTRUMENTS:
        for key in keys:
            place("%s %s" % (name, key_name(key)), 0, program, [key], name, key)
    # Low struck and plucked notes, vibrato, a fifth (whose wave repeats at
    # twice the lower note's period), and what has no pitch.
    place("piano A1 (low, struck)", 0, 0, [33], "hard", 33)
    place("harpsichord A1 (low, plucked)", 0, 6, [33], "hard", 33)
    place("violin A4 with vibrato", 0, 40, [69], "hard", 69, controls=((1, 127),))
    place("drawbar organ A3 and E4, a fifth", 0, 16, [57, 64], "hard", 57, multiple=2)
    place("snare drum", DRUMS, 0, [38], "no pitch", None)
    place("closed hi-hat", DRUMS, 0, [42], "no pitch", None)
    place("crash cymbal", DRUMS, 0, [49], "no pitch", None)
    place("seashore", 0, 122, [60], "no pitch", None)
    place("piano cluster C4 C#4 D4 D#4", 0, 0, [60, 61, 62, 63], "no pitch", None)
    place("drawbar organ A4 and A#4, a minor second", 0, 16, [69, 70], "no pitch", None)
    reverb_events.extend(note_events(0.0, 0, 0, [57], 100, ((91, 127),)))

    everything = render_events(folder, "notes", events, render, False)
    reverberant = render_events(folder, "reverb", reverb_events, render, True)

    sounds = []
    length = int(step * RATE)
    for name, key, start, family, multiple in placed:
        first = int(round(start * RATE))
        samples = everything[first:first + length]
        samples += [0] * (length - len(samples))
        nominal = multiple * RATE / key_hz(key) if key is not None else 0
        sounds.append(Sound(name, samples, nominal, family))
    # The same piano A3 with a long reverberant tail: all that reverb leaves
    # of it, up to 3 s.
    sounds.append(Sound("piano A3 with a long reverberant tail", (reverberant + [0] * 3 * RATE)[:3 * RATE],
                        RATE / key_hz(57), "hard"))
    # An organ note after 7 s of silence.
    organ_a3 = next(s for s in sounds if s.name == "drawbar organ A3")
    sounds.append(Sound("drawbar organ A3 after 7 s of silence", [0] * 7 * RATE + organ_a3.samples,
                        organ_a3.nominal_period, "hard"))
    return sounds


# The rates of the second table, and its notes: the piano from its lowest A
# to its highest C, low struck and plucked notes, held ones of every
# register, staccato notes, a held choir A2 and a chord.
RATES = [22050, 44100, 48000, 96000, 192000]
STACCATO_SECONDS = 0.15
# (name, General MIDI program, keys, seconds held, family)
RATE_NOTES = [
    ("piano", 0, (21, 33, 45, 60, 72, 84, 96, 108), NOTE_SECONDS, "piano"),
    ("harpsichord", 6, (33,), NOTE_SECONDS, "low plucked"),
    ("finger bass", 33, (28,), NOTE_SECONDS, "low plucked"),
    ("cello", 42, (36,), NOTE_SECONDS, "held"),
    ("choir", 52, (45,), NOTE_SECONDS, "held"),
    ("flute", 73, (84,), NOTE_SECONDS, "held"),
    ("piano staccato", 0, (48, 72), STACCATO_SECONDS, "staccato"),
    ("trumpet staccato", 56, (65,), STACCATO_SECONDS, "staccato"),
    ("violin staccato", 40, (76,), STACCATO_SECONDS, "staccato"),
]


# The notes of the second table that the reading misses today, by sound set,
# name and rates, with what goes wrong: the test shows them as known misses
# (and says so when one is read right), and checks all the others.
KNOWN_MISSES = [
    ("FluidR3_GM", "piano A0", (22050, 44100, 96000),
     "two components about 15 cents either side of A0 (dips at 1,590 and 1,618 samples at 44.1 kHz): "
     "most windows take the first, the reference the second, 1.0 to 1.3 % apart; the reading is within "
     "0.6 % of the period that the harmonic series names (harmonic_period: 1,606.4 at 44.1 kHz)"),
    ("FluidR3_GM", "piano C5", (192000,),
     "stretched partials (each names a pitch from 523.0 Hz, the 1st, to 531.8 Hz, the 6th), so it "
     "repeats at no single lag: 1.0 % long of the lag's reference (358.8), 0.7 % short of the series' "
     "(364.9), which are 1.7 % apart (timidity's rendering)"),
    ("freepats", "piano A0", tuple(RATES),
     "differs from itself by 0.3 to 0.37 a period later in every window: no reading. Its stretched "
     "partials name 27.5 Hz (the 2nd) to 27.9 Hz (the 8th), 27.6 Hz on the whole (1,596 samples at "
     "44.1 kHz); it repeats best at 1,560 (28.3 Hz), the reference: the two are 2.3 % apart"),
]


def known_miss(sound):
    """Why the reading misses `sound` today, or ''."""
    for set_name, note, rates, why in KNOWN_MISSES:
        if sound.name.startswith(note + ", " + set_name + " at ") and sound.rate in rates:
            return why
    return ""


def at_rates(folder, set_name, render, rates=RATES):
    """The second table: RATE_NOTES and a snare drum (no pitch) rendered by
    one sound set at each of `rates`, a list of Sound, not yet written."""
    step = NOTE_SECONDS + GAP_SECONDS
    placed = []  # (name, key or None, seconds held, family)
    for name, _, keys, seconds, family in RATE_NOTES:
        placed.extend(("%s %s" % (name, key_name(key)), key, seconds, family) for key in keys)
    placed.append(("snare drum", None, NOTE_SECONDS, "no pitch"))
    events = []
    programs = [(program, key, seconds) for _, program, keys, seconds, _ in RATE_NOTES for key in keys]
    programs.append((None, 38, NOTE_SECONDS))
    for number, (program, key, seconds) in enumerate(programs):
        channel = DRUMS if program is None else 0
        events.extend(note_events(number * step, channel, program or 0, [key], 100, (), seconds))
    sounds = []
    for rate in rates:
        everything = render_events(folder, "%s-%d" % (set_name, rate), events, render, False, rate)
        length = int(step * rate)
        for number, (name, key, _, family) in enumerate(placed):
            first = int(round(number * step * rate))
            samples = everything[first:first + length]
            samples += [0] * (length - len(samples))
            nominal = rate / key_hz(key) if key is not None else 0
            sounds.append(Sound("%s, %s at %g kHz" % (name, set_name, rate / 1000), samples, nominal, family,
                                rate))
    return sounds


def render_events(folder, name, events, render, reverb, rate=RATE):
    """The samples of `events` rendered at `rate`, through files in `folder`."""
    midi = os.path.join(folder, name + ".mid")
    with open(midi, "wb") as out:
        out.write(midi_file(events))
    wav = os.path.join(folder, name + "-rendered.wav")
    render(midi, wav, reverb, rate)
    return read_wav(wav)


def made_here():
    """The sounds made here, that need no renderer: partials louder than the
    note, vibrato, noise, a buzz at half the sample rate."""
    sounds = []
    sounds.append(Sound("110 Hz, its second partial 5.5 dB louder",
                        additive(110, [(1, 0.25), (2, 0.25 * 10 ** (5.5 / 20)), (3, 0.1)], 1.0, 0.003),
                        RATE / 110, "hard"))
    sounds.append(Sound("440 Hz, its third partial 15 dB louder",
                        additive(440, [(1, 0.08), (2, 0.05), (3, 0.08 * 10 ** (15 / 20))], 1.0, 0.003),
                        RATE / 440, "hard"))
    sounds.append(Sound("330 Hz, vibrato of 5.5 Hz and 30 cents",
                        additive(330, [(1, 0.4), (2, 0.2), (3, 0.1)], 1.5, 0.0, vibrato=(5.5, 30)),
                        RATE / 330, "hard"))
    noise = Noise(777)
    sounds.append(Sound("white noise", [clamp(12000 * noise.next()) for _ in range(RATE)], 0, "no pitch"))
    cycle = buzz_cycle()
    sounds.append(Sound("one 300-sample cycle, mostly a buzz at half the rate", cycle, 0, "no pitch"))
    sounds.append(Sound("that cycle repeated for 1 s", cycle * (RATE // 300), 300, "hard"))
    return sounds


def write(folder, sounds):
    """Writes each of `sounds` to its file in `folder` and measures its
    reference period; returns them."""
    for number, sound in enumerate(sounds):
        file_name = "%02d-%s.wav" % (number, "".join(c if c.isalnum() else "-" for c in sound.name))
        sound.path = os.path.join(folder, file_name)
        write_wav(sound.path, sound.samples, sound.rate)
        if sound.nominal_period:
            sound.reference = reference_period(sound.samples, sound.nominal_period, sound.rate)
    return sounds


def table(folder, render):
    """The whole table written into `folder`: the rendered notes where
    `render` is given (renderer()'s function), and those made here."""
    return write(folder, (rendered(folder, render) if render else []) + made_here())


class Differences:
    """Squared differences of the samples `x` from themselves some lag later,
    with running sums of squares so that each costs one sum of products."""

    def __init__(self, x):
        self.x = x
        self.squares = [0.0]
        for v in x:
            self.squares.append(self.squares[-1] + v * v)

    def energy(self, start, window):
        return self.squares[start + window] - self.squares[start]

    def at(self, start, window, lag):
        """The squared difference of `window` samples from `start` with those
        `lag` later."""
        x = self.x
        product = sum(map(operator.mul, x[start:start + window], x[start + lag:start + lag + window]))
        return self.energy(start, window) + self.energy(start + lag, window) - 2 * product

    def normalised(self, start, window, lag):
        """The same over both parts' energies: 0 where the wave repeats, about 1
        where it is unrelated."""
        both = self.energy(start, window) + self.energy(start + lag, window)
        return self.at(start, window, lag) / both if both > 0 else 1.0


def parabola_bottom(a, b, c):
    curve = a - 2 * b + c
    return 0.0 if curve <= 0 else max(-0.5, min(0.5, (a - c) / (2 * curve)))


def least_lag(diff, start, window, low, high):
    """The lag from `low` to `high` of the least difference, below one sample."""
    values = {t: diff.at(start, window, t) for t in range(low - 1, high + 2)}
    lag = min(range(low, high + 1), key=values.get)
    return lag + parabola_bottom(values[lag - 1], values[lag], values[lag + 1]), lag


def steady_part(samples, rate=RATE):
    """(first, part): the first sample that sounds (louder than 64) and the
    STEADY part after it; (None, []) in silence."""
    first = next((k for k, v in enumerate(samples) if abs(v) > 64), None)
    if first is None:
        return None, []
    return first, samples[first + int(STEADY[0] * rate):first + int(STEADY[1] * rate)]


def reference_period(samples, nominal, rate=RATE):
    """The period of the wave's own repeat near `nominal` samples (the period
    that its key names), from its steady part: of the key's period, its half,
    third, double and triple, the shortest at which the wave differs from
    itself one period later by at most twice the least of them plus 0.02 (a
    loud partial repeats at a part of the period, an organ's stop an octave
    down at twice it; a part only where a_part_sounds, so that a note that
    repeats poorly is not taken at a part of its period that none of its
    partials names), each the least-squares lag within 3 % of it; then
    that lag at 2, 4, 8... periods on the whole steady part, each bottom by a
    parabola, the longest over its multiple. 0 when the sound is too short."""
    first, steady = steady_part(samples, rate)
    if first is None:
        return 0.0
    x = [float(v) for v in steady]
    if len(x) < 6 * nominal:
        x = [float(v) for v in samples[first:]]
    diff = Differences(x)
    candidates = []
    strong = partials(samples, nominal, rate)
    for multiple in (1 / 3, 1 / 2, 1, 2, 3):
        if multiple < 1 and not a_part_sounds(strong, multiple):
            continue
        guess = nominal * multiple
        low, high = int(guess * 0.97), int(math.ceil(guess * 1.03))
        if low < 4 or high > 2048 * rate / RATE or 3 * high + 2 > len(x):
            continue
        window = min(len(x) - high - 2, max(2048, 2 * high))
        period, lag = least_lag(diff, 0, window, low, high)
        candidates.append((period, diff.normalised(0, window, lag)))
    if not candidates:
        return 0.0
    least = min(depth for _, depth in candidates)
    period = next(period for period, depth in candidates if depth <= 2 * least + 0.02)
    times = 2
    while times * period + 3 < len(x) / 2:
        centre = int(round(times * period))
        window = len(x) - centre - 3
        period = least_lag(diff, 0, window, centre - 1, centre + 1)[0] / times
        times *= 2
    return period


# The harmonic series' measure: the partials 1 to HARMONIC_PARTIALS that
# reach HARMONIC_FLOOR_DB of the strongest, each the peak of the steady
# part's spectrum within 3 % of its multiple of the key's pitch.
HARMONIC_PARTIALS = 8
HARMONIC_FLOOR_DB = -30


def partials(samples, nominal, rate=RATE):
    """The partials 1 to HARMONIC_PARTIALS of the key whose period is
    `nominal` samples, in the spectrum of the steady part, apart from any
    lag: a list of (k, Hz, level), each the peak within 3 % of k times the
    key's pitch (numpy's FFT of the part under a Hann window, 8 times
    zero-padded, each peak placed by a parabola through its log levels),
    those that reach HARMONIC_FLOOR_DB of the strongest; empty when the
    sound is too short, or without numpy (package python3-numpy)."""
    try:
        import numpy
    except ImportError:
        return []
    first, steady = steady_part(samples, rate)
    if first is None or not nominal:
        return []
    x = numpy.array(steady, dtype=float)
    if len(x) < 8 * nominal:
        return []
    pad = 8
    spectrum = numpy.abs(numpy.fft.rfft((x - x.mean()) * numpy.hanning(len(x)), pad * len(x)))
    bin_hz = rate / (pad * len(x))
    pitch = rate / nominal
    found = []
    for k in range(1, HARMONIC_PARTIALS + 1):
        low, high = int(k * pitch * 0.97 / bin_hz), int(math.ceil(k * pitch * 1.03 / bin_hz))
        if high + 1 >= len(spectrum):
            break
        peak = low + int(numpy.argmax(spectrum[low:high + 1]))
        before, at, after = numpy.log(spectrum[peak - 1:peak + 2] + 1e-12)
        found.append((k, (peak + parabola_bottom(before, at, after)) * bin_hz, float(spectrum[peak])))
    strongest = max((level for _, _, level in found), default=0)
    return [(k, hz, level) for k, hz, level in found
            if level > 0 and 20 * math.log10(level / strongest) >= HARMONIC_FLOOR_DB]


def harmonic_period(samples, nominal, rate=RATE):
    """The period of the harmonic series near `nominal` samples: the pitch
    each of its partials names (f_k / k), their mean weighed by the
    partials' levels; 0 when the sound is too short. A piano's strings are
    stiff, so its partials are stretched (f_k / k grows with k) and its wave
    repeats at no single lag; the pitches its partials name still do."""
    strong = partials(samples, nominal, rate)
    if not strong:
        return 0.0
    hz = sum(level * f / k for k, f, level in strong) / sum(level for _, _, level in strong)
    return rate / hz


def a_part_sounds(strong, part):
    """Whether the wave may repeat at `part` (1/2, 1/3) of the key's period,
    by the key's `partials`: none of them that is no multiple of 1/part
    sounds (a loud second or third partial makes a wave repeat at a part of
    it, but a note that also sounds its odd partials does not repeat there).
    True where the spectrum cannot tell (no partials)."""
    multiple = int(round(1 / part))
    return not strong or all(k % multiple == 0 for k, _, _ in strong)


def local_period(samples, start, near):
    """The period at `start`, near `near` samples: the least-squares lag within
    3 % of it over the next few periods (0 when the file ends before)."""
    x = [float(v) for v in samples[start:start + int(6 * near) + 4096]]
    high = int(math.ceil(near * 1.03))
    window = min(len(x) - high - 2, max(2048, int(4 * near)))
    if window < near:
        return 0.0
    return least_lag(Differences(x), 0, window, int(near * 0.97), high)[0]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    render, name = renderer()
    if render is None:
        raise SystemExit("neither fluidsynth with a sound set nor timidity with freepats is installed")
    os.makedirs(sys.argv[1], exist_ok=True)
    for sound in table(sys.argv[1], render):
        print("%-56s %10.3f  %s" % (sound.name, sound.reference, sound.path))


if __name__ == "__main__":
    main()
