; The backdrop colour follows controller 1: red while B is held, green for A, blue for Y, white for
; Start, a dark grey otherwise. Every frame also counts in battery RAM ($70:0000, 16 bits) and in
; work RAM ($7E:0000), so a test can see frames run and battery RAM written.
.p816
.include "snes.inc"

.segment "CODE"
reset:
    snes_init
    backdrop_only $81       ; NMI and automatic joypad reading

nmi:
    rep #$30
    .a16
    .i16
    pha
    phx
    lda $7E0000
    inc a
    sta $7E0000
    lda $700000
    inc a
    sta $700000
    sep #$20
    .a8
wait_pad:
    lda HVBJOY
    and #$01
    bne wait_pad            ; automatic reading still running
    rep #$20
    .a16
    lda JOY1L
    ldx #$0C63              ; dark grey
    bit #$8000              ; B
    beq :+
    ldx #$001F              ; red
:   bit #$0080              ; A
    beq :+
    ldx #$03E0              ; green
:   bit #$4000              ; Y
    beq :+
    ldx #$7C00              ; blue
:   bit #$1000              ; Start
    beq :+
    ldx #$7FFF              ; white
:   sep #$20
    .a8
    stz CGADD
    txa
    sta CGDATA
    rep #$20
    .a16
    txa
    xba
    sep #$20
    .a8
    sta CGDATA
    rep #$30
    plx
    pla
    sep #$20
    lda RDNMI               ; acknowledge
    rti

ignore:
    rti

cartridge_header "PAD COLOUR TEST", $20, $02, $05, $01
cartridge_vectors reset, nmi, ignore, ignore
