#!/usr/bin/env python3
"""Writes the golden list of the host parameter table's names.

One line per host index 0-1029: index, name and screen name, separated by tabs. A screen name of
"?" follows the effect type chosen at the time and is not fixed. Indices without a mapper have an
empty name and screen name.

The rows below are the table as the instrument defines it, for part 1; part 2 repeats them with
"PROG2_" for "PROG1_" and the host index moved by 92 (block A), 11 (block B) or 361 (block C).

    parameter_names.py            print the list
    parameter_names.py FILE       write the list to FILE
    parameter_names.py --check F  exit 1 when F differs from the list
"""

import sys

VARIES = "?"
COUNT = 1030

# Part 1, block A (0-91): (index, name without prefix, screen name; None = the full name).
BLOCK_A = [
    (0, "LfoRate", "LFO Rate"),
    (1, "LfoDeca", "LFO Delay"),
    (2, "Osc1Rng", "Osc 1 Coarse"),
    (3, "Osc2Rng", "Oscillator 2 coarse"),
    (4, "Osc2FiT", "Oscillator 2 fine tune"),
    (5, "Osc2Syn", "Oscillator 2 sync"),
    (6, "OscLfoM", "VCO LFO Mod"),
    (7, "OscEnvM", "VCO Env1 Mod"),
    (8, "OscPwmM", ""),
    (9, "OscCMod", "Oscillator cross-modulation"),
    (10, "OscMix", "Oscillator Mixer"),
    (11, "HpfCut", "HPF cutoff"),
    (12, "LpfCut", "Cutoff"),
    (13, "LpfRes", "Resonance"),
    (14, "LpfSlop", "Filter slope"),
    (15, "LpfEnvS", "Filter envelope modulation source"),
    (16, "LpfEnvM", "Filter envelope modulation amount"),
    (17, "LfoFilt", "Filter LFO modulation amount"),
    (18, "FiltKF", "Filter Keyboard Follow Amount"),
    (19, "VcaEnv", "VCA envelope 2 modulation amount"),
    (20, "VcaLfo", "VCA LFO modulation amount"),
    (21, "Env1Att", "Env 1 Attack"),
    (22, "Env1Dec", "Env 1 Decay"),
    (23, "Env1Sus", "Env 1 Sustain"),
    (24, "Env1Rel", "Env 1 Release"),
    (25, "Env2Att", "Env 2 Attack"),
    (26, "Env2Dec", "Env 2 Decay"),
    (27, "Env2Sus", "Env 2 Sustain"),
    (28, "Env2Rel", "Env 2 Release"),
    (29, "GalRat1", "Galaxy Lfo1 Rate"),
    (30, "GalRat2", "Galaxy Lfo2 Rate"),
    (31, "GalRat3", "Galaxy Lfo3 Rate"),
    (32, "GalAng", "Galaxy Angle"),
]
BLOCK_A += [(32 + n, "GXRot%dA" % n, "X Axis Mod %d Amount" % n) for n in (1, 2, 3)]
BLOCK_A += [(35 + n, "GYRot%dA" % n, "Y Axis Mod %d Amount" % n) for n in (1, 2, 3)]
BLOCK_A += [
    (39, "SeqRate", "Sequencer Rate"),
    (40, "SeqAccA", "Sequencer Accent Attack"),
    (41, "SeqAccD", "Sequencer Accent Decay"),
    (42, "SeqAccL", "Sequencer Accent Level"),
    (43, "SeqGlid", "Sequencer Smooth"),
    (44, "SeqSwng", "Sequence Swing"),
]
BLOCK_A += [(44 + k, "SqOut%dA" % k, "Ouput %d Amount" % k) for k in (1, 2, 3)]

LINE_SUFFIXES = ["DW"] + [p + str(k) for k in range(1, 11) for p in ("Pr", "Md")] + ["Out"]
for line, first in ((1, 48), (2, 70)):
    BLOCK_A += [(first + k, "Ef%d%s" % (line, s), VARIES) for k, s in enumerate(LINE_SUFFIXES)]

BLOCK_B = [
    (211, "LfoWave", "LFO Wave Shape"),
    (212, "LfoSync", "LFO Sync"),
    (213, "Osc1Wav", "Oscillator 1 Wave Shape"),
    (214, "Osc2Wav", "Oscillator 2 Wave Shape"),
    (215, "Osc2CoT", "Oscillator 2 Low Freq"),
    (216, "OscModS", "VCO Mod Select"),
    (217, "OscPwmS", "VCO PW Mode"),
    (218, "Env1KF", "Envelope 1 keyboard follow"),
    (219, "Env1Pol", "Envelope 1 polarity"),
    (220, "Env2KF", "Envelope 2 keyboard follow"),
    (221, "SeqTrBt", "Seq Trig Button"),
]

NAMED_SUFFIXES = []
for effect in ("BitCrusher", "ChorusFlanger", "Delay", "Distortion", "FxReverb", "ParamEq", "Phaser"):
    NAMED_SUFFIXES += ["%sModSource%d" % (effect, k) for k in range(1, 11)]
NAMED_SUFFIXES += ["RingModModSource%d" % k for k in range(1, 9)]
NAMED_SUFFIXES += [
    "BitCrusherBypass", "ChorusFlangerByPass", "ChorusFlangerSync", "ChorusFlangerType",
    "DistortionByPass", "FxReverbByPass", "ParamEqByPass",
    "ParamEqFilter1On", "ParamEqFilter2On", "ParamEqFilter3On", "ParamEqFilter4On",
    "PhaserByPass", "PhaserLfoShape", "PhaserStages", "PhaserSync", "RingModByPass",
]
assert len(NAMED_SUFFIXES) == 94 and len(LINE_SUFFIXES) == 22

BLOCK_C = []
for line, first in ((1, 249), (2, 344)):
    BLOCK_C.append((first, "Ef%dTyp" % line, VARIES))
    BLOCK_C += [(first + 1 + k, "Ef%d%s" % (line, s), VARIES) for k, s in enumerate(NAMED_SUFFIXES)]
BLOCK_C += [
    (439, "GalFree", "Galaxy Free Running"),
    (440, "GalSync", "Galaxy Midi Sync"),
]
BLOCK_C += [(440 + n, "GalSha%d" % n, None) for n in (1, 2, 3)]
BLOCK_C += [(443 + n, "GXRot%dD" % n, "X Axis Mod %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [(446 + n, "GYRot%dD" % n, "Y Axis Mod %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [(449 + s, "Seq%d" % s, "Step %d" % (s - 1)) for s in range(1, 33)]
BLOCK_C += [(481 + s, "SeqTg%d" % s, "") for s in range(1, 33)]
BLOCK_C += [(513 + s, "SeqG%d" % s, None) for s in range(1, 33)]
BLOCK_C += [(545 + s, "SeqA%d" % s, None) for s in range(1, 33)]
BLOCK_C += [
    (578, "SqPlMS", "{prefix}SqPlM"),
    (579, "SeqMode", "Sequencer Mode"),
    (580, "SeqSync", "Sequencer Synchro"),
    (581, "SeqQ", "Sequencer Time Quantize"),
    (582, "SeqLen", "Sequence Length"),
]
BLOCK_C += [(582 + k, "SqOut%dD" % k, "") for k in (1, 2, 3)]
BLOCK_C += [(585 + k, "SqOut%dS" % k, "") for k in (1, 2, 3)]
BLOCK_C.append((589, "SeqTgMd", ""))
BLOCK_C += [(589 + n, "KeybV%dD" % n, "Keyb Velo %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [(592 + n, "KeybV%dA" % n, "Keyb Velo %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [
    (596, "VeloY0", "Velocity Curve Y0"),
    (597, "VeloX1", "Velocity Curve X1"),
    (598, "VeloY1", "Velocity Curve Y1"),
    (599, "VeloY2", "Velocity Curve Y2"),
]
BLOCK_C += [(599 + n, "KeybA%dD" % n, "Keyb Aftertouch %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [(602 + n, "KeybA%dA" % n, "Keyb Aftertouch %d Amount" % n) for n in (1, 2, 3)]
BLOCK_C += [
    (606, "AfterY0", "Aftertouch Curve Y0"),
    (607, "AfterX1", "Aftertouch Curve X1"),
    (608, "AfterY1", "Aftertouch Curve Y1"),
    (609, "AfterY2", "Aftertouch Curve Y2"),
]

FX_SUFFIXES = ["DW"] + ["P%d" % k for k in range(1, 10)] + ["Out"]
FX_SWITCHES = ["Dbp", "Don1", "Don2", "Dsync", "Dlink", "Ddisp", "Fbp", "Fsync", "Pbp", "Pshp1", "Pshp2",
               "Plink", "Psync", "Rbp"]

# Multi indices: (index, name, screen name).
MULTI = [
    (184, "Volume", "Volume"),
    (185, "Balance", "Balance"),
    (186, "ArpRate", "ArpRate"),
    (187, "MasTune", "Master Tune"),
    (188, "MasDTune", "Detune"),
]
for effect, first in ((1, 189), (2, 200)):
    MULTI += [(first + k, "FX%d%s" % (effect, s), VARIES) for k, s in enumerate(FX_SUFFIXES)]
MULTI += [
    (233, "ArpSync", "ArpSync"),
    (234, "PROG1_Hhold", "Hold"),
    (235, "PROG2_Hold", "Hold"),
    (236, "VCO1BndS", "VCO1BendSw"),
    (237, "VCO2BndS", "VCO2BendSw"),
    (238, "VCOBndAm", "VCOBendAmt"),
    (239, "VCFBendS", "VCFBendSw"),
    (240, "VCFBndAm", "VCFBendAmt"),
    (241, "VCOLFOSw", "VCOLFOSw"),
    (242, "VCOLFOAm", "VCOLFOAmt"),
    (243, "VCFLFOSw", "VCFLFOSw"),
    (244, "VCFLFOAm", "VCFLFOAmt"),
    (245, "LFOTrBtn", "LFOTrBtn"),
    (246, "LfoRiseT", "LFO Rise Time"),
    (247, "PortSw", "Portamento Switch"),
    (248, "Port", "Portamento"),
    (971, "MultiMod", ""),
    (972, "SplitKey", ""),
    (973, "PolyMod", ""),
    (974, "ArpegMod", ""),
    (975, "ArpRange", "ArpRange"),
    (976, "PlPrio", "PlPrio"),
    (977, "UniVPN", "UniVPN"),
    (978, "PWheel", "Pitch Wheel"),
    (979, "HoldPedal", "Hold Pedal"),
]
for effect, first in ((1, 980), (2, 995)):
    MULTI.append((first, "FX%dTyp" % effect, VARIES))
    MULTI += [(first + 1 + k, "FX%d%s" % (effect, s), VARIES) for k, s in enumerate(FX_SWITCHES)]
MULTI += [
    (1010, "Polyphon", "Polyphon"),
    (1012, "A440on", "A440on"),
    (1025, "TOOLTIP_TEXT", "TOOLTIP_TEXT"),
    (1026, "TOOLTIP_UPDATE", "TOOLTIP_UPDATE"),
    (1027, "AFTERTOUCH", "AFTERTOUCH"),
    (1028, "PANIC", "PANIC"),
    (1029, "PresetLoading", "PresetLoading"),
]


def entries():
    table = {}

    def put(index, name, screen):
        assert 0 <= index < COUNT and index not in table, index
        table[index] = (name, screen)

    for part, prefix in ((0, "PROG1_"), (1, "PROG2_")):
        for rows, shift in ((BLOCK_A, 92), (BLOCK_B, 11), (BLOCK_C, 361)):
            for index, piece, screen in rows:
                name = prefix + piece
                if screen is None:
                    screen = name
                put(index + shift * part, name, screen.replace("{prefix}", prefix))
    for index, name, screen in MULTI:
        put(index, name, screen)
    for index in range(COUNT):
        table.setdefault(index, ("", ""))
    return table


def render():
    table = entries()
    return "".join("%d\t%s\t%s\n" % (i, table[i][0], table[i][1]) for i in range(COUNT))


def main(argv):
    text = render()
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as f:
            if f.read() != text:
                print("%s is not the list this script writes" % argv[2])
                return 1
        return 0
    if len(argv) == 2:
        with open(argv[1], "w", encoding="utf-8") as f:
            f.write(text)
        return 0
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
