// Per-game adjustments. A few cartridges only run with timing, mapping or register values that the
// general rules do not give them; they are recognised by the header's title (trimmed, compared
// exactly or by its start), 4-character game code or 2-character maker code. Titles written as
// escaped bytes are half-width katakana (JIS X 0201) and are compared byte for byte.
//
// Everything is decided afresh at every cartridge set-up, so a cartridge never inherits the values
// of the one before it. The steps run in a fixed order; a later step may override an earlier one.
#include "core/cartridge/game_fixes.h"
#include "core/console_timing.h"
#include "core/coproc/sa1_state.h"
#include "core/memory/bus_watch.h"

#include <cstring>

#include "core/cartridge/cartridge.h"
#include "core/cartridge/layouts.h"
#include "core/coproc/sa1.h"
#include "core/machine.h"
#include "core/memory/memory_map.h"
#include "core/settings.h"
#include "core/sound/apu.h"

GameFixesRecord GameFixes;

namespace {

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;

// ---------------------------------------------------------------------------------------------
// Recognising a game

enum class Match : uint8_t { Title, TitleStart, GameCode, GameCodeStart };

struct GameKey {
    Match How;
    const char* Text;
    const char* Maker = nullptr; // when set, the maker code must also be this
};

constexpr GameKey Title(const char* text) { return {Match::Title, text}; }
constexpr GameKey TitleStart(const char* text) { return {Match::TitleStart, text}; }
constexpr GameKey Code(const char* text) { return {Match::GameCode, text}; }
constexpr GameKey CodeStart(const char* text) { return {Match::GameCodeStart, text}; }
constexpr GameKey MakerTitle(const char* maker, Match how, const char* text) { return {how, text, maker}; }

bool Matches(const GameKey& key)
{
    const MemoryMapRecord& memory = MemoryMap;
    if (key.Maker && std::memcmp(memory.MakerCode, key.Maker, 2) != 0) return false;
    const size_t length = std::strlen(key.Text);
    switch (key.How) {
    case Match::Title: return std::strcmp(memory.RomName, key.Text) == 0;
    case Match::TitleStart: return std::strncmp(memory.RomName, key.Text, length) == 0;
    case Match::GameCode: return length == 4 && std::memcmp(memory.RomId, key.Text, 4) == 0;
    case Match::GameCodeStart: return length <= 4 && std::memcmp(memory.RomId, key.Text, length) == 0;
    }
    return false;
}

template <size_t N> bool AnyMatches(const GameKey (&keys)[N])
{
    for (const GameKey& key : keys)
        if (Matches(key)) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// The games, one row each

// clang-format off

// Games that do not work while a multi-tap, mouse or Super Scope answers on the ports.
constexpr GameKey NoPeripheralGames[] = {
    Title("TETRIS&Dr.MARIO"),
    Title("JIGSAW PARTY"),
    Title("SUPER PICROSS"),
    Title("KIRBY NO KIRA KIZZU"),
    Title("BLOCK"),
    TitleStart("SUPER BOMBLISS"),
    Code("ABOJ"),
};

// Games whose polling loops must not be skipped.
constexpr GameKey NoIdleLoopSkipGames[] = {
    Title("EARTHWORM JIM 2"),
    Title("PRIMAL RAGE"),
    Title("CLAY FIGHTER"),
    Title("ClayFighter 2"),
    Title("WeaponLord"),
    TitleStart("MADDEN"),
    TitleStart("NHL"),
};

// Sound CPU at 13 master cycles per SPC700 cycle.
constexpr GameKey ApuCycleUnit13Games[] = {
    Code("CQ  "),
    CodeStart("JG"),
    Title("GAIA GENSOUKI 1 JPN"),
};

// Sound CPU at 15 master cycles per SPC700 cycle.
constexpr GameKey ApuCycleUnit15Games[] = {
    Code("AVCJ"),
    CodeStart("ARF"),
    CodeStart("ATV"),
    CodeStart("AQT"),
    CodeStart("E9 "),
    CodeStart("APR"),
    CodeStart("A4B"),
    CodeStart("Y7 "),
    CodeStart("Y9 "),
    CodeStart("APB"),
    TitleStart("ActRaiser"),
    Title("SOULBLAZER - 1 USA"),
    Title("SOULBLADER - 1"),
    Title("SLAP STICK 1 JPN"),
    MakerTitle("A0", Match::TitleStart, "Parlor"),
    MakerTitle("A0", Match::Title, "HEIWA Parlor!Mini8"),
    MakerTitle("A0", Match::TitleStart, "SANKYO Fever! \xCC\xA8\xB0\xCA\xDE\xB0!"),
    Title("DARK KINGDOM"),
    Title("ZAN3 SFC"),
    Title("HIOUDEN"),
    Title("\xC3\xDD\xBC\xC9\xB3\xC0"),
    Title("FORTUNE QUEST"),
    Title("FISHING TO BASSING"),
    TitleStart("TokyoDome '95Battle 7"),
    Title("OHMONO BLACKBASS"),
};

constexpr GameKey SuperFxSpeedFixGames[] = {
    Title("FX SKIING NINTENDO 96"),
    Title("DIRT RACER"),
    Title("Stunt Race FX"),
    Title("STAR FOX"),
    Title("STAR WING"),
};

// Background mode 2 drawn without offset-per-tile.
constexpr GameKey Mode2WithoutOffsetsGames[] = {
    Code("AWVP"),
    Code("AWVE"),
    Code("AWVJ"),
    Code("ATQP"),
};

// SuperFX games whose BRK is no sign of a wrongly ordered image: no de-interleave retry.
constexpr GameKey NoMode2RetryGames[] = {
    Title("WILD TRAX"),
    Title("YOSSY'S ISLAND"),
    Title("YOSHI'S ISLAND"),
};

// Games that expect the sound RAM to start out zeroed.
constexpr GameKey ZeroedApuRamGames[] = {
    Title("\xB7\xAD\xB3\xD4\xB8\xA5\xD2\xB6\xDE\xD0\xC3\xDD\xBE\xB2"),
    Title("KENTOUOU WORLDCHAMPIO"),
    Title("TKO SUPERCHAMPIONSHIP"),
    Title("TKO SUPER CHAMPIONSHI"),
    Title("IHATOVO STORY"),
    Title("WANDERERS FROM YS"),
    Title("SUPER GENTYOUHISHI"),
    CodeStart("APB"),
};

// Banks $70-$77 and $5000-$5FFF of the system banks become writable memory inside the image
// buffer (from 2 MB and 3 MB up).
constexpr GameKey RomAsRamGames[] = {
    Title("RADICAL DREAMERS"),
    Title("TREASURE CONFLIX"),
};

// Battery RAM at $6000-$7FFF of the system banks.
constexpr GameKey LowBatteryRamGames[] = {
    Title("GOGO ACKMAN3"),
    Title("HOME ALONE"),
};

// $40:8000-$FFFF reads the first 32 KB of ROM.
constexpr GameKey Bank40MirrorGames[] = {
    Title("demon's blazon"),
    Title("demon's crest"),
    Title("ROCKMAN X"),
    Title("MEGAMAN X"),
};

// Scan-line length overrides, applied in order (the last match wins).
struct LineLength {
    GameKey Game;
    bool OnlyAtFullSpeed; // only when CyclesPercent is 100
    int32_t CyclesPerLine;
};

constexpr LineLength LineLengthGames[] = {
    {Code("ASRJ"),                          true,  1299},
    {CodeStart("A3R"),                      false, 1409},
    {CodeStart("AJE"),                      false, 1409},
    {CodeStart("A3M"),                      true,  1504},
    {CodeStart("A9D"),                      true,  1504},
    {Title("\xBD\xDA\xB2\xD4\xB0\xBD\xDE"), true,  1381},
};

// Games that set one of the fix bytes (and sometimes the sound CPU's speed with it).
struct FixByteGame {
    GameKey Game;
    uint8_t GameFixesRecord::*Field;
    int32_t ApuCycleUnit; // 0: unchanged
};

constexpr FixByteGame FixByteGames[] = {
    {TitleStart("SWORD WORLD SFC"), &GameFixesRecord::LatchResetsVToggle, 15},
    {Title("SFC \xB6\xD2\xDD\xD7\xB2\xC0\xDE\xB0"), &GameFixesRecord::LatchResetsVToggle, 15},
    {TitleStart("SHIEN THE BLADE CHASE"), &GameFixesRecord::Read4200AsStatus, 0},
    {Title("\xBA\xDE\xBC\xDE\xD7 \xB6\xB2\xBC\xDE\xAD\xB3\xC0\xDE\xB2\xB9\xAF\xBE\xDD"),
     &GameFixesRecord::LatchResetsVToggle, 0},
    {Title("UMIHARAKAWASE"), &GameFixesRecord::IgnoreLateVIrq, 0},
    {Title("\xBD\xB0\xCA\xDF\xB0\xCC\xA7\xD0\xBD\xC0"), &GameFixesRecord::ApuPortFix, 0},
    {Title("\xBD\xB0\xCA\xDF\xB0\xCC\xA7\xD0\xBD\xC0 2"), &GameFixesRecord::ApuPortFix, 0},
    {Title("ZENKI TENCHIMEIDOU"), &GameFixesRecord::ApuPortFix, 0},
    {Title("GANBA LEAGUE"), &GameFixesRecord::ApuPortFix, 0},
    {Title("PACHISLO \xB9\xDD\xB7\xAD\xB3"), &GameFixesRecord::Ppu213EValue, 0},
    {Title("\xBB\xDE \xCF\xB0\xBC\xDE\xAC\xDD \xC4\xB3\xCA\xB2\xC3\xDE\xDD"),
     &GameFixesRecord::PadHighBits, 0},
    {Title("FURAI NO SIREN"), &GameFixesRecord::EnvelopeReadFix, 0},
};

// ROM bytes changed in place, each only while it still holds the expected value (another revision
// of the game has other bytes there).
struct RomBytePatch {
    const char* Title;
    uint32_t ImageOffset;
    uint8_t Expected;
    uint8_t Replacement;
};

constexpr RomBytePatch RomBytePatches[] = {
    {"LOVE QUEST",            0x1385EC, 0xD0, 0xEA},
    {"LOVE QUEST",            0x1385ED, 0xB2, 0xEA},
    {"NANGOKUSYONEN PAPUWA",  0x01F0D1, 0xA0, 0x6B},
    {"Tetsuwan Atom",         0x0E24C5, 0x90, 0xEA},
    {"Tetsuwan Atom",         0x0E24C6, 0xF3, 0xEA},
    {"SFC ODA NOBUNAGA",      0x007497, 0x80, 0xEA},
    {"SFC ODA NOBUNAGA",      0x007498, 0xD5, 0xEA},
    {"Super Batter Up",       0x027AE0, 0xD0, 0xEA},
    {"Super Batter Up",       0x027AE1, 0xFA, 0xEA},
    {"SUPER PRO. BASE BALL2", 0x0001E4, 0x50, 0xEA},
    {"SUPER PRO. BASE BALL2", 0x0001E5, 0xFB, 0xEA},
};

// Where the SA-1 waits for the main CPU, and the bytes whose change by the main CPU ends the wait.
enum class WatchIn : uint8_t { Nothing, IRam, BwRam };

struct Sa1WaitHint {
    const char* GameCode;
    uint32_t LoopAddress; // as the SA-1 sees it
    WatchIn Where;
    uint16_t WatchedCount;
    uint16_t Watched[2]; // I-RAM addresses or BW-RAM offsets
};

constexpr Sa1WaitHint Sa1WaitHints[] = {
    {"ZBPJ", 0x0093F1, WatchIn::IRam, 1, {0x304A}},
    {"AEVJ", 0x0ED18D, WatchIn::IRam, 1, {0x3000}},
    {"A2DJ", 0x008B62, WatchIn::Nothing, 0, {}},
    {"AZIJ", 0x008083, WatchIn::IRam, 1, {0x3020}},
    {"ZX3J", 0x0087F2, WatchIn::IRam, 1, {0x30C4}},
    {"AARJ", 0xC1F85A, WatchIn::BwRam, 2, {0x0C64, 0x0C66}},
    {"A23J", 0xC25037, WatchIn::BwRam, 2, {0x0C06, 0x0C08}},
    {"AIIJ", 0xC100BE, WatchIn::BwRam, 2, {0x1002, 0x1004}},
    {"AITJ", 0x0080B7, WatchIn::Nothing, 0, {}},
    {"AJ6J", 0xC0F74A, WatchIn::Nothing, 0, {}},
    {"AJUJ", 0x00D926, WatchIn::Nothing, 0, {}},
    {"AKAJ", 0x00F070, WatchIn::Nothing, 0, {}},
    {"AFJJ", 0x0082D4, WatchIn::BwRam, 1, {0x72A4}},
    {"AFJE", 0x0082D4, WatchIn::BwRam, 1, {0x72A4}},
    {"AKFJ", 0x008C93, WatchIn::IRam, 2, {0x300A, 0x300E}},
    {"AKFE", 0x008CB8, WatchIn::IRam, 2, {0x300A, 0x300E}},
    {"ARWJ", 0xC0816F, WatchIn::IRam, 1, {0x3000}},
    {"ARWE", 0xC0816F, WatchIn::IRam, 1, {0x3000}},
    {"AVRJ", 0x0085F2, WatchIn::IRam, 1, {0x3024}},
    {"AO3J", 0x00DDDB, WatchIn::IRam, 1, {0x37B4}},
    {"AJOJ", 0x8084E5, WatchIn::Nothing, 0, {}},
    {"APBJ", 0x00857A, WatchIn::Nothing, 0, {}},
    {"AONJ", 0x00DF33, WatchIn::IRam, 1, {0x37B4}},
    {"AEPE", 0x003700, WatchIn::IRam, 1, {0x3102}},
    {"A3GE", 0x003700, WatchIn::IRam, 1, {0x3102}},
    {"A4RE", 0x009899, WatchIn::IRam, 1, {0x3000}},
    {"AGFJ", 0x0181BC, WatchIn::Nothing, 0, {}},
    {"ASYJ", 0x00F2CC, WatchIn::BwRam, 2, {0x7FFE, 0x7FFC}},
    {"AX2J", 0x00D675, WatchIn::Nothing, 0, {}},
    {"A4WJ", 0xC048BE, WatchIn::Nothing, 0, {}},
    {"AHJJ", 0xC1002A, WatchIn::BwRam, 2, {0x0806, 0x0808}},
};

// clang-format on

// ---------------------------------------------------------------------------------------------
// Map changes

BlockEntry RomAt(uint32_t offset, intptr_t bias = 0)
{
    return reinterpret_cast<uintptr_t>(MemoryMap.RomImage + offset) + bias;
}

// A direct block that the idle-loop detection treats as RAM and that the write-protection pass
// leaves writable.
void SetRamBlock(int block, BlockEntry entry)
{
    MemoryMap.ReadMap[block] = entry;
    MemoryMap.BlockHoldsRam[block] = 1;
    MemoryMap.BlockHoldsRom[block] = 0;
}

template <typename BlockChange> void ForSystemBanks(BlockChange change)
{
    for (int bank = 0; bank < 0x40; bank++) {
        change(bank);
        change(bank + 0x80);
    }
}

void MapRomAsRam()
{
    for (int bank = 0x70; bank < 0x78; bank++)
        for (int b = 0; b < 16; b++)
            SetRamBlock(bank * 16 + b, RomAt(2 * MB + (bank - 0x70) * 64 * KB));
    ForSystemBanks([](int bank) { SetRamBlock(bank * 16 + 5, RomAt(3 * MB)); });
    KorLockRomBlocks();
}

void MapLowBatteryRam()
{
    const BlockEntry unbiased = EntryFor(MemoryMap.BatteryRam);
    ForSystemBanks([&](int bank) {
        SetRamBlock(bank * 16 + 6, unbiased);
        SetRamBlock(bank * 16 + 7, unbiased);
    });
    KorLockRomBlocks();
}

// The write entries stay as they are: writes there still go nowhere.
void MirrorFirstRomHalfInBank40()
{
    for (int block = 0x408; block < 0x410; block++)
        MemoryMap.ReadMap[block] = RomAt(0, -0x8000);
}

void MapBanks70To7DAsBatteryRam()
{
    for (int block = 0x700; block < 0x7E0; block++)
        SetRamBlock(block, MAP_LOROM_SRAM);
    KorLockRomBlocks();
}

void RebuildAsLoRom()
{
    MemoryMap.IsHiRom = 0;
    MemoryMap.IsLoRom = 1;
    LayoutOptions options;
    options.Dsp1 = EmuSettings.Dsp1 != 0;
    options.C4 = EmuSettings.C4 != 0;
    KorBuildLayout(MemoryLayout::LoRom, options);
}

// ---------------------------------------------------------------------------------------------
// Other steps

void ApplyLineLength()
{
    EmuSettingsRecord& s = EmuSettings;
    s.CyclesPerLine = MASTER_CYCLES_PER_LINE * s.CyclesPercent / 100;
    for (const LineLength& row : LineLengthGames)
        if ((!row.OnlyAtFullSpeed || s.CyclesPercent == 100) && Matches(row.Game))
            s.CyclesPerLine = row.CyclesPerLine;
}

// The SA-1's read map gives the host byte of the loop; an entry that is not memory gives none.
const uint8_t* Sa1HostByte(uint32_t address)
{
    const BlockEntry entry = SA1.ReadMap[BlockOf(address)];
    return entry >= MAP_TYPE_COUNT ? HostByte(entry, address) : nullptr;
}

void ApplySa1WaitHints()
{
    SA1.WaitLoopPC = nullptr;
    BusWatch.Bytes[0] = BusWatch.Bytes[1] = nullptr;
    for (const Sa1WaitHint& hint : Sa1WaitHints) {
        if (!Matches(Code(hint.GameCode))) continue;
        SA1.WaitLoopPC = Sa1HostByte(hint.LoopAddress);
        const uint8_t* base = hint.Where == WatchIn::IRam ? MemoryMap.RegisterShadow : MemoryMap.BatteryRam;
        for (int i = 0; i < hint.WatchedCount; i++)
            BusWatch.Bytes[i] = base + hint.Watched[i];
        return;
    }
}

void ApplyFixBytes()
{
    for (const FixByteGame& row : FixByteGames) {
        if (!Matches(row.Game)) continue;
        GameFixes.*row.Field = 1;
        if (row.ApuCycleUnit) SpcCore.CycleUnit = row.ApuCycleUnit;
    }
}

void ApplyRomBytePatches()
{
    const MemoryMapRecord& memory = MemoryMap;
    for (const RomBytePatch& patch : RomBytePatches) {
        if (patch.ImageOffset >= static_cast<uint32_t>(memory.RomSize) || !Matches(Title(patch.Title)))
            continue;
        uint8_t& byte = memory.RomImage[patch.ImageOffset];
        if (byte == patch.Expected) byte = patch.Replacement;
    }
}

void ForceNtscTiming()
{
    EmuSettingsRecord& s = EmuSettings;
    if (s.AssumeNtsc || s.AssumePal) return;
    s.Pal = 0;
    s.FrameMicros = s.FrameMicrosNtsc;
    MemoryMap.FramesPerSecond = 60;
}

} // namespace

void KorClearGameFixes()
{
    std::memset(&GameFixes, 0, sizeof GameFixes);
    GameFixes.SramFillValue = 0x60;
}

void KorApplyGameFixes()
{
    EmuSettingsRecord& s = EmuSettings;
    MemoryMapRecord& memory = MemoryMap;

    s.SRtc = (memory.ChipTypeByte >> 4) == 5;
    s.OffsetPerTileBias = Matches(Title("STRIKE GUNNER")) ? 7 : 0;
    CPU.NmiDelay = Matches(Title("CACOMA KNIGHT")) ? 25 : 4;
    if (AnyMatches(NoPeripheralGames)) s.MultiTapActive = s.MouseActive = s.SuperScopeActive = 0;
    if (AnyMatches(NoIdleLoopSkipGames)) s.IdleLoopSkip = 0;
    if (AnyMatches(ApuCycleUnit13Games)) SpcCore.CycleUnit = 13;
    if (AnyMatches(ApuCycleUnit15Games)) SpcCore.CycleUnit = 15;
    if (Matches(Title("BATMAN--REVENGE JOKER"))) RebuildAsLoRom();
    s.SuperFxSpeedFix = AnyMatches(SuperFxSpeedFixGames);
    s.Mode7WrapFix = Matches(Title("DEZAEMON"));
    if (AnyMatches(RomAsRamGames)) MapRomAsRam();
    ApplyLineLength();
    s.Mode2WithoutOffsets = AnyMatches(Mode2WithoutOffsetsGames);
    if (AnyMatches(NoMode2RetryGames)) ImageOrderRetry.Done = 1;
    s.ApuRamFillByte = AnyMatches(ZeroedApuRamGames) ? 0x00 : 0xFF;
    KorRecomputeHBlank();
    ApplySa1WaitHints();

    if (Matches(Title("SFX \xC5\xB2\xC4\xB6\xDE\xDD\xC0\xDE\xD1\xD3\xC9\xB6\xDE\xC0\xD8 1"))) {
        // The game runs code at $6B18 that the cartridge provides there: JMP $EA4B.
        static constexpr uint8_t JUMP_BACK_TO_ROM[] = {0x4C, 0x4B, 0xEA};
        std::memcpy(memory.SpareArea + 0x0B18, JUMP_BACK_TO_ROM, sizeof JUMP_BACK_TO_ROM);
    }
    if (AnyMatches(LowBatteryRamGames)) MapLowBatteryRam();
    ApplyFixBytes();
    if (AnyMatches(Bank40MirrorGames)) MirrorFirstRomHalfInBank40();
    if (Matches(Title("HITOMI3"))) {
        memory.BatteryRamSizeCode = 1;
        memory.BatteryRamMask = 0x7FF;
    }
    if (Matches(Title("goemon 4"))) GameFixes.SramFillValue = 0;
    GameFixes.BlackUnderMainScreen = Matches(TitleStart("AQT"));
    if (Matches(Title("DRAGON KNIGHT 4"))) MapBanks70To7DAsBatteryRam();
    if (Matches(TitleStart("LETs PACHINKO("))) {
        SpcCore.CycleUnit = 15;
        ForceNtscTiming();
    }
    ApplyRomBytePatches();
    KorApplyBusWatch(); // the watched bytes of the wait-loop hint, in the map as it stands now
}
