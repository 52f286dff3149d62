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
    dsp_master $20          ; FLG: un-muted, echo writing off
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_voice 0, $7F, $7F, $1000, 0
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_write $4C, $01      ; KON voice 0
idle_with_square
sound_test_end "DSP TONE TEST"
