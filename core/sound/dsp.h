// The sound DSP as the rest of the machine sees it: the 128 registers behind $F2/$F3 (kept in
// APU.DspRegs) and the decoded model of them, DspState, that the mixer reads for every sample.
// Register writes update the model at once, so the per-sample work never looks at a register.
#pragma once
#include <cstdint>

// Voice registers sit at voice * 16 + these.
enum : int {
    DSP_VOLL = 0x0,
    DSP_VOLR = 0x1,
    DSP_PITCHL = 0x2,
    DSP_PITCHH = 0x3,
    DSP_SRCN = 0x4,
    DSP_ADSR1 = 0x5,
    DSP_ADSR2 = 0x6,
    DSP_GAIN = 0x7,
    DSP_ENVX = 0x8,
    DSP_OUTX = 0x9,
    DSP_COEF = 0xF,
};

// The global registers.
enum : int {
    DSP_MVOLL = 0x0C,
    DSP_MVOLR = 0x1C,
    DSP_EVOLL = 0x2C,
    DSP_EVOLR = 0x3C,
    DSP_KON = 0x4C,
    DSP_KOF = 0x5C,
    DSP_FLG = 0x6C,
    DSP_ENDX = 0x7C,
    DSP_EFB = 0x0D,
    DSP_PMON = 0x2D,
    DSP_NON = 0x3D,
    DSP_EON = 0x4D,
    DSP_DIR = 0x5D,
    DSP_ESA = 0x6D,
    DSP_EDL = 0x7D,
};

// Voice.Stage. The GAIN stages share their numbers with the EnvMode that causes them.
enum : int32_t {
    STAGE_SILENT = 0,
    STAGE_ATTACK = 1,
    STAGE_DECAY = 2,
    STAGE_SUSTAIN = 3,
    STAGE_RELEASE = 4,
    STAGE_GAIN = 5,
    STAGE_INC_LINEAR = 6,
    STAGE_INC_BENT = 7,
    STAGE_DEC_LINEAR = 8,
    STAGE_DEC_EXP = 9,
    STAGE_COUNT = 10,
};

// Voice.EnvMode.
enum : int32_t {
    ENV_NONE = 0,
    ENV_ADSR = 1,
    ENV_RELEASE = 4,
    ENV_DIRECT = 5,
    ENV_INC_LINEAR = 6,
    ENV_INC_BENT = 7,
    ENV_DEC_LINEAR = 8,
    ENV_DEC_EXP = 9,
};

// Voice.Kind.
enum : int32_t { VOICE_SAMPLE = 0, VOICE_NOISE = 1 };

// Voice.BlockIndex once a non-looping sample has run past its end block.
constexpr uint32_t STOP_MARK = 0xFFFFFF;

// One of the eight voices. Fields in the freeze file's order; Step and EchoTarget are not saved.
struct Voice {
    int32_t Stage;
    int32_t Kind;
    int16_t VolL, VolR;
    int32_t PitchHz;        // 14-bit pitch x 8: pitch $1000 gives 32768
    uint32_t Step;          // source samples per output sample, 16.16
    uint32_t SubPos;        // 16.16 position between Sample and NextSample (fraction only)
    uint8_t Looping;        // loop bit of the last end block
    int32_t Env;            // envelope height 0-127
    int16_t LevelL, LevelR; // volume x Env / 128
    int16_t EnvTarget;      // height at which the decay stage ends
    int32_t EnvAcc;         // envelope tick accumulator, 16.16
    int32_t EnvRate;        // added to EnvAcc per output sample
    int32_t EnvDir;         // +1, -1 or 0; saved, not used by the ticks
    int32_t AttackMs, DecayMs, SustainMs, ReleaseMs;
    int32_t SustainLevel; // 1-8
    int16_t Sample;       // current output sample
    int16_t Block[16];    // decoded samples of the current block
    int16_t HistorySaved[2];
    int16_t SourceNumber; // SRCN at key-on
    uint8_t LastBlock;
    uint8_t NeedDecode;
    int32_t BlockAddr;   // sound RAM address of the next block to decode
    uint32_t BlockIndex; // index of Sample in Block, or STOP_MARK
    int32_t* EchoTarget; // EchoAccum when the voice feeds the echo, else EchoDiscard
    int32_t EnvMode;
    int32_t EnvFine;    // envelope height, 8.24
    int16_t NextSample; // interpolation target
    int32_t InterpStep; // per-output-sample increment of the interpolation
    int32_t History[2]; // last two decoded values, newest first (the BRR filter input)
};

// Freeze-file block "SOU" up to Voices; the fields after it are rebuilt after a load.
struct DspStateRecord {
    int16_t MasterVolL, MasterVolR; // in mono MasterVolL holds the mean magnitude
    int16_t EchoVolL, EchoVolR;
    int32_t EchoOn; // voices whose output feeds the echo; 0 when echo is off
    int32_t EchoFeedback;
    int32_t EchoPos;    // position in the echo ring
    int32_t EchoLength; // echo ring length in sample values
    int32_t EchoWriteOn;
    int32_t EchoVoices; // last EON applied
    int32_t PitchModVoices;
    int32_t SpareWords[3];
    Voice Voices[8];
    int32_t EchoFilterOff; // the FIR taps are the identity
    int32_t MasterOut[2];  // master volume in output order: index ReverseStereo is the left one
    int32_t EchoOut[2];
    int32_t NoiseHz;
};

extern DspStateRecord DspState;

// The $F3 port: reads and writes the DSP register selected by $F2.
uint8_t KorDspRead();
void KorDspWrite(uint8_t value);

// Voice operations used by the register writes, the mixer and the freeze files.
void KorKeyOn(int voice);
void KorKeyOff(int voice);
void KorVoiceEnd(int voice);
void KorSetVoiceVolume(int voice, int left, int right);
void KorSetVoicePitch(int voice, int32_t hz);
void KorSetVoiceStep(int voice, int32_t hz);

// Resets voices and echo parameters; full = 0 is the FLG soft reset. Leaves the output muted.
void KorSoundReset(int full);
// Rebuilds everything derived from the saved DSP state after a freeze file was read; also brings
// loaded values that index memory back into range.
void KorSoundAfterLoad();
// Just before a freeze file is written: HistorySaved = History truncated to 16 bits.
void KorSaveVoiceHistory();

// Division by 128 rounded toward zero, as the volume and level products need it. Written without
// a select (127 is added to negative values), so that loops using it vectorise.
constexpr int32_t KorDiv128(int32_t x)
{
    return (x + static_cast<int32_t>(static_cast<uint32_t>(x >> 31) >> 25)) >> 7;
}
