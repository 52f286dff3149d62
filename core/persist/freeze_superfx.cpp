// The SuperFX block: colour and plot options, the cache's valid lines, the last RAM address (SBK),
// the TO/FROM selections, the ROM buffer byte and the prefetched instruction byte, so that a GSU
// saved while it runs goes on from the same instruction after a load.
#include "core/persist/freeze_superfx.h"

#include <cstddef>

#include "core/coproc/superfx_state.h"

namespace {

FieldDesc Scalar(size_t offset, uint32_t fileBytes, size_t hostBytes)
{
    return {static_cast<uint32_t>(offset), fileBytes, FIELD_SCALAR, static_cast<uint8_t>(hostBytes)};
}

#define GSU_FIELD(field, fileBytes) Scalar(offsetof(GsuState, field), fileBytes, sizeof(GsuState::field))

FieldTable MakeGsuTable()
{
    return {"GSU",
            {GSU_FIELD(GsuColour, 1), GSU_FIELD(GsuPlotOption, 1), GSU_FIELD(GsuCacheLines, 4),
             GSU_FIELD(GsuLastRamAddr, 2), GSU_FIELD(GsuDest, 1), GSU_FIELD(GsuSource, 1),
             GSU_FIELD(GsuRomBuffer, 1), GSU_FIELD(GsuPipe, 1)},
            12};
}

#undef GSU_FIELD

} // namespace

const FieldTable& GsuFieldTable()
{
    static const FieldTable table = MakeGsuTable();
    return table;
}

void KorCheckLoadedGsu()
{
    GsuState& g = Gsu;
    g.GsuDest &= 15;
    g.GsuSource &= 15;
    g.GsuPlotOption &= 0x1F;
    KorGsuForgetFetchLine(g);
}
