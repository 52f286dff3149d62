; SuperFX benchmark scene: every frame the GSU redraws a full 256 x 192 screen at 4 bits per pixel
; as 8 x 6 filled squares of 32 x 32 pixels, one PLOT per pixel, their colours moving on by one each
; frame (R5, which the CPU counts up). The CPU waits for STOP from work RAM, then copies the screen
; (24 KB from $70:0000) to VRAM during a forced blank after the next V-blank starts, and shows it on
; BG1 (mode 1), whose map lists the characters column by column as the GSU stores them.
.p816
.include "snes.inc"
.include "superfx_common.inc"

MAP_WORD = $3000            ; BG1 map at VRAM word $3000, characters from word 0
EMPTY_TILE = $03FF          ; beyond the 768 characters: zeros, the backdrop shows

.segment "CODE"
reset:
    snes_init
    gsu_install_wait
    stz GSU_PBR
    stz GSU_ROMBR
    stz GSU_RAMBR
    stz GSU_SCBR
    lda #$80
    sta GSU_CFGR            ; no IRQ at STOP
    lda #$01
    sta GSU_CLSR            ; 21 MHz

    ; 16 colours: a ramp of reds and blues.
    stz CGADD
    ldx #$0000
palette:
    txa
    asl a
    sta CGDATA
    txa
    asl a
    asl a
    asl a
    sta CGDATA
    inx
    cpx #16
    bne palette

    ; The map: entry (column c, row r) = c * 24 + r for the 24 rows of the screen.
    lda #$80
    sta VMAIN
    ldx #MAP_WORD
    stx VMADDL
    rep #$20
    .a16
    ldy #$0000              ; row
map_row:
    ldx #$0000              ; column
    tya
map_entry:
    cpy #24
    bcc :+
    lda #EMPTY_TILE
:   sta VMDATAL
    cpy #24
    bcs :+
    clc
    adc #24
:   inx
    cpx #32
    bne map_entry
    iny
    cpy #32
    bne map_row
    sep #$20
    .a8

    lda #$01
    sta BGMODE
    lda #(MAP_WORD >> 10) << 2
    sta BG1SC
    stz BG12NBA
    lda #$01
    sta TM

frame:
    gsu_run scene_draw, SCMR_4BPP | SCMR_H192
    inc GSU_R0 + 10         ; R5: the next frame's first colour
wait_vblank_end:
    lda HVBJOY
    bmi wait_vblank_end
wait_vblank:
    lda HVBJOY
    bpl wait_vblank
    lda #$80
    sta INIDISP
    ldx #$0000
    stx VMADDL
    lda #$01                ; two registers, $2118/$2119
    sta DMAP0
    lda #$18
    sta BBAD0
    stx A1T0L
    lda #$70
    sta A1B0
    ldx #24576
    stx DAS0L
    lda #$01
    sta MDMAEN
    lda #$0F
    sta INIDISP
    bra frame

ignore:
    rti

gsu_wait_routine

scene_draw:
    gsu_ibt 0, 1
    gsu_cmode               ; colour 0 is drawn too
    gsu_ibt 2, 0            ; y
    gsu_iwt 6, 6            ; rows of squares left
    gsu_move 10, 5          ; R10: colour of the row's first square
square_row:
    gsu_iwt 7, 32           ; lines left in this row of squares
square_line:
    gsu_ibt 1, 0            ; x
    gsu_move 9, 10          ; R9: colour of the square
    gsu_iwt 8, 8            ; squares left on the line
square:
    gsu_from 9
    gsu_color
    gsu_iwt 12, 32
    gsu_iwt 13, pixels
pixels:
    gsu_plot
    gsu_loop
    gsu_inc 9
    gsu_dec 8
    gsu_bne square
    gsu_inc 2
    gsu_dec 7
    gsu_bne square_line
    gsu_inc 10
    gsu_dec 6
    gsu_bne square_row
    gsu_rpix
    gsu_stop

cartridge_header "SUPERFX SCENE", $20, $13, $05, $05
cartridge_vectors reset, ignore, ignore, ignore
