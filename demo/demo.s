; Wrenplayer's demo cartridge. A title screen (with the number of plays kept in battery RAM), then
; a wren walking through a two-layer landscape: the far layer scrolls in three bands by HDMA
; (parallax), the sky gets a sunset by colour math with an HDMA gradient, X turns a spotlight
; (colour window by HDMA) on and off, A chirps, B jumps, a large animated sun shines. Select takes
; off into the Mode 7 section: a plane seen in perspective (a matrix per pair of lines by HDMA),
; turned, crossed and zoomed with the pad (L/R zoom), Select lands again. Music with echo plays on the sound CPU, uploaded through the boot ROM.
;
; VRAM (words): BG1/BG2 tiles $0000, BG1 map $4000 (64x32), BG2 map $4800, BG3 map $4C00,
; BG3 font $5000, sprites $6000. The Mode 7 plane takes $0000-$3FFF while it is shown.
.p816
.smart +
.include "snes.inc"
.include "spc700.inc"
.include "assets/charmap.inc"

STATE_TITLE = 0
STATE_SCENE = 2
STATE_FLY   = 4

PAD_B      = $8000
PAD_SELECT = $2000
PAD_START  = $1000
PAD_UP     = $0800
PAD_DOWN   = $0400
PAD_LEFT   = $0200
PAD_RIGHT  = $0100
PAD_A      = $0080
PAD_X      = $0040
PAD_L      = $0020
PAD_R      = $0010

GROUND_Y   = 160 * 256      ; the wren's top on the ground, 8.8
PLAYER_SCREEN_X = 120
OAM_SHADOW = $0300          ; 544 bytes
PARALLAX_TABLE = $0600      ; HDMA: BG2HOFS in three bands
SPOT_TABLE = $0700          ; HDMA: window 1 edges
SRAM = $700000

.segment "ZEROPAGE"
frame_ready:    .res 1
state:          .res 2
frame_count:    .res 2
pad:            .res 2
pad_new:        .res 2
dma_source:     .res 2
dma_bank:       .res 1
sfx_count:      .res 1
player_x:       .res 2
player_y:       .res 2      ; 8.8
velocity_y:     .res 2      ; 8.8
cam_x:          .res 2
facing:         .res 1
walk_ticks:     .res 1
spot_on:        .res 1
spot_top:       .res 1
fly_angle:      .res 2
fly_zoom:       .res 2      ; byte offset of the zoom step in the depth table
built_angle:    .res 2      ; heading and zoom of the matrix tables
sin_value:      .res 1
cos_value:      .res 1
scale:          .res 2
sign:           .res 1
product:        .res 2
product_high:   .res 2
fly_x:          .res 2      ; 1/16 pixel
fly_y:          .res 2
wren_tile:      .res 1
sun_tile:       .res 1
temp:           .res 4
digits:         .res 4

.segment "CODE"
reset:
    snes_init
    phk
    plb
    ldx #0                  ; work RAM holds anything at power-on; the stack page is left alone
@clear_ram:
    stz a:$0000,x
    inx
    cpx #$1F00
    bne @clear_ram
    jsr upload_sound
    jsr count_play
    jsr init_video
    jsr setup_title
    lda #$81                ; NMI and the automatic pad read
    sta NMITIMEN
    cli
    jsr fade_in

main_loop:
    jsr wait_frame
    ldx state
    jsr (vblank_work,x)
    jsr read_pad
    ldx state
    jsr (update_work,x)
    rep #$20
    inc frame_count
    sep #$20
    bra main_loop

vblank_work:
    .word title_vblank, scene_vblank, fly_vblank
update_work:
    .word title_update, scene_update, fly_update

nmi:
    rep #$30
    pha
    sep #$20
    lda RDNMI
    lda #1
    sta frame_ready
    rep #$30
    pla
    rti
.a8
.i16

ignore:
    rti
.a8
.i16

wait_frame:
    stz frame_ready
@wait:
    wai
    lda frame_ready
    beq @wait
    rts
.a8
.i16

read_pad:
@busy:
    lda HVBJOY
    and #$01
    bne @busy
    rep #$20
    lda pad
    eor #$FFFF
    sta temp
    lda JOY1L
    sta pad
    and temp
    sta pad_new
    sep #$20
    rts
.a8
.i16

; ---------------------------------------------------------------- sound
; The boot ROM's transfer: wait for $BBAA, give the address and a non-zero port 1 ("a block
; follows") with $CC in port 0; each byte goes to port 1 with its index in port 0, acknowledged by
; the echo of the index; then the start address, port 1 zero ("run it"), and index + 2 (never 0).
upload_sound:
    rep #$20
@ready:
    lda APUIO0
    cmp #$BBAA
    bne @ready
    lda #$0200
    sta APUIO2
    sep #$20
    lda #$01
    sta APUIO1
    lda #$CC
    sta APUIO0
@wait_cc:
    cmp APUIO0
    bne @wait_cc
    ldx #0
@next_byte:
    lda spc_image,x
    sta APUIO1
    txa
    sta APUIO0
@wait_byte:
    cmp APUIO0
    bne @wait_byte
    inx
    cpx #(spc_image_end - spc_image)
    bne @next_byte
    rep #$20
    lda #SPC_START
    sta APUIO2
    sep #$20
    stz APUIO1
    txa
    inc a
    inc a
    bne @kick
    inc a
@kick:
    sta APUIO0
    sta sfx_count
@wait_kick:
    cmp APUIO0
    bne @wait_kick
    rts
.a8
.i16

chirp:
    inc sfx_count
    lda sfx_count
    sta APUIO0
    rts
.a8
.i16

; ---------------------------------------------------------------- battery RAM
; "WREN" then the number of plays (word); anything else is a fresh cartridge.
count_play:
    ldx #0
@check:
    lda f:SRAM,x
    cmp sram_mark,x
    bne @fresh
    inx
    cpx #4
    bne @check
    bra @count
@fresh:
    ldx #0
@mark:
    lda sram_mark,x
    sta f:SRAM,x
    inx
    cpx #4
    bne @mark
    lda #0
    sta f:SRAM + 4
    sta f:SRAM + 5
@count:
    rep #$20
    lda f:SRAM + 4
    cmp #9999
    bcs @keep
    inc a
    sta f:SRAM + 4
@keep:
    sep #$20
    rts
.a8
.i16
sram_mark:
    .byte $57, $52, $45, $4E

.include "video.inc"
.include "scene.inc"
.include "flight.inc"

.segment "RODATA"
zero_word:
    .word 0
sunset_hdma:
    .incbin "assets/sunset_hdma.bin"
spot_pairs:
    .incbin "assets/spot_pairs.bin"
horizon_hdma:
    .byte 32, $10, 1, $11, 0        ; sprites only above the horizon, then the plane too
.include "sound_driver.inc"

.segment "PICTURES"
palette:
    .incbin "assets/palette.bin"
scene_tiles:
    .incbin "assets/scene_tiles.bin"
SCENE_TILE_BYTES = * - scene_tiles
near_map:
    .incbin "assets/near_map.bin"
far_map:
    .incbin "assets/far_map.bin"
font:
    .incbin "assets/font.bin"
FONT_BYTES = * - font
sprite_tiles:
    .incbin "assets/sprite_tiles.bin"

.segment "PLANE"
plane_map:
    .incbin "assets/mode7_map.bin"
plane_chars:
    .incbin "assets/mode7_chars.bin"
mode7_depth:
    .incbin "assets/mode7_depth.bin"
sine127:
    .incbin "assets/sine127.bin"
sine24:
    .incbin "assets/sine24.bin"

.include "assets/charmap_ascii.inc"
cartridge_header "WRENPLAYER DEMO", $20, $02, $07, $01
cartridge_vectors reset, nmi, ignore, ignore
