; A steady tone: voice 0 loops a one-block square wave (8 samples of +14336, 8 of -14336) at pitch
; $1000, direct GAIN at full height, volumes 127, echo off. The design's pitch x 8 makes the source
; rate 32768 Hz, so the tone is 2048 Hz; each channel peaks at 14336 x 126 / 128 x 127 / 128 = 14001.
.p816
.include "snes.inc"
.include "spc700.inc"
.include "dsp_upload.inc"

sound_test_main spc_image, spc_image_end

.segment "RODATA"
spc_image:
.org $0200
    dsp_write $6C, $20      ; FLG: un-muted, echo writing off
    dsp_write $0C, $7F      ; MVOLL
    dsp_write $1C, $7F      ; MVOLR
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_write $00, $7F      ; voice 0 VOLL
    dsp_write $01, $7F      ; VOLR
    dsp_write $02, $00      ; PITCHL
    dsp_write $03, $10      ; PITCHH: pitch $1000
    dsp_write $04, $00      ; SRCN 0
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_write $4C, $01      ; KON voice 0
idle:
    spc_bra idle
    .res $0300 - *, $00
    .word square, square    ; directory entry 0: start, loop
    .res $0400 - *, $00
square:
    .byte $B3               ; shift 11, filter 0, end and loop
    .byte $77, $77, $77, $77, $99, $99, $99, $99
.reloc
spc_image_end:

cartridge_header "DSP TONE TEST", $20, $00, $05, $00
cartridge_vectors reset, ignore, ignore, ignore
