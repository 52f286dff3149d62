; Wrenplayer's demo cartridge. A title screen (with the number of plays kept in battery RAM), then
; a wren walking through a two-layer landscape: the far layer scrolls in three bands by HDMA
; (parallax), the sky gets a sunset by colour math with an HDMA gradient, X turns a spotlight
; (colour window by HDMA) on and off, A chirps, B jumps, a large animated sun shines. Select takes
; off into the Mode 7 section: a rotating, zooming plane steered with the pad (L/R zoom), Select
; lands again. Music with echo plays on the sound CPU, uploaded through the boot ROM.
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
fly_zoom:       .res 2      ; byte offset of the zoom step in the rotation table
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

; ---------------------------------------------------------------- video set-up
; DMA channel 0 to a B-bus register: X = source address, A = source bank, Y = bytes.
.macro dma_from source, bytes, mode, register
    lda #mode
    sta DMAP0
    lda #<register
    sta BBAD0
    ldx #.loword(source)
    stx A1T0L
    lda #^source
    sta A1B0
    ldx #bytes
    stx DAS0L
    lda #$01
    sta MDMAEN
.endmacro

.macro vram_at address, increment
    lda #increment
    sta VMAIN
    ldx #address
    stx VMADDL
.endmacro

init_video:
    lda #$83                ; sprites 16x16 and 64x64, tiles at $6000
    sta OBSEL
    lda #$41
    sta BG1SC
    lda #$48
    sta BG2SC
    lda #$4C
    sta BG3SC
    lda #$00
    sta BG12NBA
    lda #$05
    sta BG34NBA
    ldx #0
    stz CGADD
    dma_from palette, 512, $00, CGDATA
    jsr load_scene_tiles
    vram_at $4000, $80
    dma_from near_map, 4096, $01, VMDATAL
    vram_at $4800, $80
    dma_from far_map, 2048, $01, VMDATAL
    vram_at $5000, $80
    dma_from font, FONT_BYTES, $01, VMDATAL
    vram_at $6000, $80
    dma_from sprite_tiles, 5120, $01, VMDATAL
    ; every scroll register starts at 0
    ldx #0
@scroll:
    stz BG1HOFS,x
    stz BG1HOFS,x
    inx
    cpx #8
    bne @scroll
    ; sunset: green stays, red and blue come from HDMA channel 2
    lda #$44
    sta COLDATA
    lda #$02
    sta DMAP0 + $20
    lda #<COLDATA
    sta BBAD0 + $20
    ldx #.loword(sunset_hdma)
    stx A1T0L + $20
    lda #^sunset_hdma
    sta A1B0 + $20
    ; parallax: BG2HOFS written twice per band, channel 1
    lda #$02
    sta DMAP0 + $10
    lda #<BG2HOFS
    sta BBAD0 + $10
    ldx #PARALLAX_TABLE
    stx A1T0L + $10
    stz A1B0 + $10
    ; spotlight: WH0/WH1, channel 3
    lda #$01
    sta DMAP0 + $30
    lda #<WH0
    sta BBAD0 + $30
    ldx #SPOT_TABLE
    stx A1T0L + $30
    stz A1B0 + $30
    jsr build_tables
    jsr clear_oam
    rts
.a8
.i16

load_scene_tiles:
    vram_at $0000, $80
    dma_from scene_tiles, SCENE_TILE_BYTES, $01, VMDATAL
    rts
.a8
.i16

; Band heights of the parallax table and the fixed parts of the spotlight table.
build_tables:
    ldx #0
@copy_parallax:
    lda parallax_template,x
    sta PARALLAX_TABLE,x
    inx
    cpx #10
    bne @copy_parallax
    ldx #0
@copy_spot_head:
    lda spot_head,x
    sta SPOT_TABLE,x
    inx
    cpx #7
    bne @copy_spot_head
    ldx #0
@copy_pairs:
    lda spot_pairs,x
    sta SPOT_TABLE + 7,x
    inx
    cpx #160
    bne @copy_pairs
    ldx #0
@copy_spot_tail:
    lda spot_tail,x
    sta SPOT_TABLE + 167,x
    inx
    cpx #4
    bne @copy_spot_tail
    rts
.a8
.i16
parallax_template:
    .byte 80, 0, 0, 48, 0, 0, 96, 0, 0, 0
spot_head:
    .byte 64, $FF, $00, 1, $FF, $00, $80 | 80   ; byte 3: lines above the circle minus 64
spot_tail:
    .byte 1, $FF, $00, 0

clear_oam:
    ldx #0
@low:
    stz OAM_SHADOW,x
    lda #$F0
    sta OAM_SHADOW + 1,x
    inx
    inx
    inx
    inx
    cpx #512
    bne @low
@high:
    stz OAM_SHADOW,x
    inx
    cpx #544
    bne @high
    lda #$08                ; sprite 1 (the sun) is large
    sta OAM_SHADOW + 512
    rts
.a8
.i16

send_oam:
    stz OAMADDL
    stz OAMADDH
    dma_from OAM_SHADOW, 544, $00, OAMDATA
    rts
.a8
.i16

; The BG3 map cleared, then a list of strings: word VRAM address (0 ends), attribute byte, text, $FF.
print_list:
    vram_at $4C00, $80
    dma_from zero_word, 2048, $09, VMDATAL
    rep #$20
@next:
    lda a:0,y
    beq @done
    sta VMADDL
    iny
    iny
    sep #$20
    lda a:0,y
    sta temp
    iny
@char:
    lda a:0,y
    iny
    cmp #$FF
    beq @line_done
    sta VMDATAL
    lda temp
    sta VMDATAH
    bra @char
@line_done:
    rep #$20
    bra @next
@done:
    sep #$20
    rts
.a8
.i16

fade_in:
    lda #0
@step:
    pha
    jsr wait_frame
    pla
    sta INIDISP
    inc a
    cmp #16
    bne @step
    rts
.a8
.i16

fade_out:
    lda #15
@step:
    pha
    jsr wait_frame
    pla
    sta INIDISP
    dec a
    bpl @step
    lda #$80
    sta INIDISP
    stz HDMAEN
    rts
.a8
.i16

; ---------------------------------------------------------------- title
setup_title:
    ldy #title_text
    jsr print_list
    ; the number of plays, four digits
    rep #$20
    lda f:SRAM + 4
    sta temp + 2
    sep #$20
    ldx #3
@digit:
    rep #$20
    lda temp + 2
    sta WRDIVL
    sep #$20
    lda #10
    sta WRDIVB
    nop                     ; the divider needs 16 cycles
    nop
    nop
    nop
    nop
    nop
    nop
    nop
    rep #$20
    lda RDDIVL
    sta temp + 2
    sep #$20
    lda RDMPYL
    inc a                   ; font tile of the digit
    sta digits,x
    dex
    bpl @digit
    vram_at $4C00 + 20 * 32 + 17, $80
    ldx #0
@show:
    lda digits,x
    sta VMDATAL
    lda #$24
    sta VMDATAH
    inx
    cpx #4
    bne @show
    lda #$09                ; Mode 1, BG3 in front
    sta BGMODE
    lda #$16                ; BG2, BG3, sprites
    sta TM
    stz TS
    stz CGWSEL
    lda #$20                ; add the fixed colour to the backdrop
    sta CGADSUB
    lda #$20                ; colour window: window 1
    sta WOBJSEL
    lda #$04
    sta HDMAEN
    rep #$20
    lda #0
    sta player_x
    sta cam_x
    sep #$20
    stz state
    stz state + 1
    rts
.a8
.i16

title_text:
    .word $4C00 + 5 * 32 + 11
    .byte $24, "WRENPLAYER", $FF
    .word $4C00 + 7 * 32 + 9
    .byte $20, "DEMO CARTRIDGE", $FF
    .word $4C00 + 14 * 32 + 10
    .byte $28, "PRESS START", $FF
    .word $4C00 + 20 * 32 + 11
    .byte $20, "PLAYS", $FF
    .word 0

title_vblank:
    jsr send_oam
    ; the prompt blinks: colour 9 between white and the backdrop's blue, half a second each
    lda #9
    sta CGADD
    ldx #.loword(31 | 31 << 5 | 31 << 10)
    lda frame_count
    and #$20
    beq @shown
    ldx #.loword(3 | 6 << 5 | 16 << 10)
@shown:
    rep #$20
    txa
    sep #$20
    sta CGDATA
    xba
    sta CGDATA
    rts
.a8
.i16

title_update:
    jsr place_sun
    lda pad_new + 1
    and #>PAD_START
    beq @stay
    jsr chirp
    jsr fade_out
    jsr setup_scene
    jsr fade_in
@stay:
    rts
.a8
.i16

place_sun:
    lda #184
    sta OAM_SHADOW + 4
    lda #16
    sta OAM_SHADOW + 5
    lda frame_count
    and #$10
    lsr a
    sta OAM_SHADOW + 6      ; tile 0 or 8: the rays turn
    lda #$30
    sta OAM_SHADOW + 7
    rts
.a8
.i16

; ---------------------------------------------------------------- the walk
setup_scene:
    ldy #scene_text
    jsr print_list
    lda #$09
    sta BGMODE
    lda #$17                ; BG1, BG2, BG3, sprites
    sta TM
    lda #$20
    sta CGADSUB
    lda #$20
    sta WOBJSEL
    rep #$20
    lda #GROUND_Y
    sta player_y
    stz velocity_y
    sep #$20
    lda #$0E                ; parallax, sunset, spotlight
    sta HDMAEN
    lda #STATE_SCENE
    sta state
    jsr scene_update_sprites
    rts
.a8
.i16

scene_text:
    .word $4C00 + 1 * 32 + 1
    .byte $20, "A:CHIRP B:JUMP X:LIGHT SEL:FLY", $FF
    .word 0

scene_vblank:
    jsr send_oam
    rep #$20
    lda cam_x
    sep #$20
    sta BG1HOFS
    xba
    sta BG1HOFS
    ; parallax bands: clouds drift, mountains at a quarter, hills at half the walking speed
    rep #$20
    lda cam_x
    lsr a
    sta PARALLAX_TABLE + 7
    lsr a
    sta PARALLAX_TABLE + 4
    lsr a
    sta temp
    lda frame_count
    lsr a
    lsr a
    lsr a
    clc
    adc temp
    sta PARALLAX_TABLE + 1
    sep #$20
    lda spot_top
    sta SPOT_TABLE + 3
    lda spot_on
    beq @dark_off
    lda #$50                ; outside the colour window: black, and no sunset added
@dark_off:
    sta CGWSEL
    rts
.a8
.i16

scene_update:
    lda pad_new
    bit #PAD_A
    beq @no_chirp
    jsr chirp
    lda pad_new
@no_chirp:
    bit #PAD_X
    beq @no_light
    lda spot_on
    eor #1
    sta spot_on
@no_light:
    lda pad_new + 1
    bit #>PAD_SELECT
    beq @stay
    jsr fade_out
    jsr setup_fly
    jsr fade_in
    rts
.a8
.i16
@stay:
    rep #$20
    lda pad
    bit #PAD_RIGHT
    beq @not_right
    inc player_x
    inc player_x
    sep #$20
    stz facing
    inc walk_ticks
    rep #$20
    bra @walked
@not_right:
    bit #PAD_LEFT
    beq @walked
    dec player_x
    dec player_x
    sep #$20
    lda #$40
    sta facing
    inc walk_ticks
    rep #$20
@walked:
    ; a jump from the ground
    lda pad_new
    bit #PAD_B
    beq @no_jump
    lda player_y
    cmp #GROUND_Y
    bne @no_jump
    lda #.loword(-$0300)
    sta velocity_y
@no_jump:
    lda velocity_y
    clc
    adc #$0020
    sta velocity_y
    clc
    adc player_y
    sta player_y
    cmp #GROUND_Y
    bcc @in_air
    lda #GROUND_Y
    sta player_y
    stz velocity_y
@in_air:
    lda player_x
    sec
    sbc #PLAYER_SCREEN_X
    sta cam_x
    sep #$20
    jsr scene_update_sprites
    rts
.a8
.i16

scene_update_sprites:
    ; the wren: four walking frames, two tiles apart, in sheet row 8
    lda walk_ticks
    lsr a
    lsr a
    and #$06
    ora #$80
    sta OAM_SHADOW + 2
    lda #PLAYER_SCREEN_X
    sta OAM_SHADOW + 0
    lda player_y + 1
    sta OAM_SHADOW + 1
    lda facing
    ora #$30
    sta OAM_SHADOW + 3
    ; the spotlight follows the wren's height: its circle starts 32 lines above the wren's top
    lda player_y + 1
    sec
    sbc #32 + 64
    sta spot_top
    jsr place_sun
    rts
.a8
.i16

; ---------------------------------------------------------------- the flight (Mode 7)
setup_fly:
    stz CGADSUB
    stz CGWSEL
    lda #$07
    sta BGMODE
    stz M7SEL               ; the plane repeats
    vram_at $0000, $00
    dma_from plane_map, 16384, $00, VMDATAL
    vram_at $0000, $80
    dma_from plane_chars, 512, $00, VMDATAH
    lda #$11                ; BG1, sprites
    sta TM
    rep #$20
    lda #512 * 16
    sta fly_x
    sta fly_y
    stz fly_angle
    lda #3 * 512
    sta fly_zoom
    sep #$20
    lda #STATE_FLY
    sta state
    jsr fly_update_sprites
    rts
.a8
.i16

fly_vblank:
    jsr send_oam
    ; A = D = cos, B = -sin, C = sin: screen up is the heading
    rep #$20
    lda fly_angle
    and #$00FF
    asl a
    clc
    adc fly_zoom
    tax
    lda f:rotation,x
    sta temp                ; sin
    lda fly_angle
    clc
    adc #64
    and #$00FF
    asl a
    clc
    adc fly_zoom
    tax
    lda f:rotation,x
    sta temp + 2            ; cos
    sep #$20
    lda temp + 2
    sta M7A
    lda temp + 3
    sta M7A
    rep #$20
    lda temp
    eor #$FFFF
    inc a
    sep #$20
    sta M7B
    xba
    sta M7B
    lda temp
    sta M7C
    lda temp + 1
    sta M7C
    lda temp + 2
    sta M7D
    lda temp + 3
    sta M7D
    ; centre and scroll: the wren's place at the middle of the screen
    rep #$20
    lda fly_x
    lsr a
    lsr a
    lsr a
    lsr a
    and #$03FF
    sep #$20
    sta M7X
    xba
    sta M7X
    xba
    rep #$20
    sec
    sbc #128
    sep #$20
    sta BG1HOFS
    xba
    sta BG1HOFS
    rep #$20
    lda fly_y
    lsr a
    lsr a
    lsr a
    lsr a
    and #$03FF
    sep #$20
    sta M7Y
    xba
    sta M7Y
    xba
    rep #$20
    sec
    sbc #112
    sep #$20
    sta BG1VOFS
    xba
    sta BG1VOFS
    rts
.a8
.i16

fly_update:
    lda pad_new + 1
    bit #>PAD_SELECT
    beq @stay
    jsr fade_out
    stz M7SEL
    jsr load_scene_tiles
    jsr reset_scroll
    jsr setup_scene
    jsr fade_in
    rts
.a8
.i16
@stay:
    lda pad_new
    bit #PAD_A
    beq @no_chirp
    jsr chirp
@no_chirp:
    rep #$20
    lda pad
    bit #PAD_RIGHT
    beq @not_right
    inc fly_angle
    inc fly_angle
@not_right:
    bit #PAD_LEFT
    beq @not_left
    dec fly_angle
    dec fly_angle
@not_left:
    lda pad_new
    bit #PAD_L
    beq @not_out
    lda fly_zoom
    cmp #7 * 512
    bcs @not_out
    adc #512
    sta fly_zoom
@not_out:
    lda pad_new
    bit #PAD_R
    beq @not_in
    lda fly_zoom
    beq @not_in
    sec
    sbc #512
    sta fly_zoom
@not_in:
    lda pad
    bit #PAD_UP
    beq @not_forward
    jsr fly_step
    lda fly_x
    clc
    adc temp
    sta fly_x
    lda fly_y
    sec
    sbc temp + 2
    sta fly_y
@not_forward:
    lda pad
    bit #PAD_DOWN
    beq @not_back
    jsr fly_step
    lda fly_x
    sec
    sbc temp
    sta fly_x
    lda fly_y
    clc
    adc temp + 2
    sta fly_y
@not_back:
    sep #$20
    jsr fly_update_sprites
    rts
.a8
.i16

; temp = sin(angle) * 24, temp + 2 = cos(angle) * 24, sign-extended (16-bit A on entry and exit).
fly_step:
.a16
    lda fly_angle
    and #$00FF
    tax
    lda f:sine24,x
    and #$00FF
    cmp #$0080
    bcc @sin_positive
    ora #$FF00
@sin_positive:
    sta temp
    txa
    clc
    adc #64
    and #$00FF
    tax
    lda f:sine24,x
    and #$00FF
    cmp #$0080
    bcc @cos_positive
    ora #$FF00
@cos_positive:
    sta temp + 2
    rts
.a8
.i16

fly_update_sprites:
    lda frame_count
    and #$0C
    lsr a
    ora #$80
    sta OAM_SHADOW + 2      ; wings beat all the time
    lda #PLAYER_SCREEN_X
    sta OAM_SHADOW + 0
    lda #104
    sta OAM_SHADOW + 1
    lda #$30
    sta OAM_SHADOW + 3
    jsr place_sun
    rts
.a8
.i16

reset_scroll:
    stz BG1HOFS
    stz BG1HOFS
    stz BG1VOFS
    stz BG1VOFS
    rts
.a8
.i16

.segment "RODATA"
zero_word:
    .word 0
sunset_hdma:
    .incbin "assets/sunset_hdma.bin"
spot_pairs:
    .incbin "assets/spot_pairs.bin"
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
rotation:
    .incbin "assets/mode7_rotation.bin"
sine24:
    .incbin "assets/sine24.bin"

.include "assets/charmap_ascii.inc"
cartridge_header "WRENPLAYER DEMO", $20, $02, $07, $01
cartridge_vectors reset, nmi, ignore, ignore
