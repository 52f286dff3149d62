; With sound emulation off the sound ports answer with stand-in values. Every frame the NMI reads
; ports 0 and 1 and shows the two bytes as the backdrop colour, so each picture shows what the
; ports answered.
.p816
.include "snes.inc"

.segment "CODE"
reset:
    snes_init
    backdrop_only $80       ; NMI

nmi:
    pha
    stz CGADD
    lda APUIO0
    sta CGDATA
    lda APUIO1
    and #$7F
    sta CGDATA
    lda RDNMI               ; acknowledge
    pla
    rti

ignore:
    rti

cartridge_header "PORT NOISE TEST", $20, $00, $05, $00
cartridge_vectors reset, nmi, ignore, ignore
