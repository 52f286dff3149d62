; Pitch modulation: voice 0, silent (volumes 0) but at full GAIN height, loops two 16-sample blocks
; of constant +14336 and -14336 at pitch $0010 (128 source samples per second: 125 ms per block).
; Voice 1 (PMON bit 1) plays the square wave of dsp_tone.s at pitch $0800, 1024 Hz unmodulated.
; The modulator value 14336 x 127 scales voice 1's step by 155/128 (1240 Hz), -14336 x 127 by
; 100/128 (800 Hz).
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
    dsp_write $2D, $02      ; PMON: voice 1 follows voice 0
    dsp_voice 0, $00, $00, $0010, 1 ; silent: only modulates; the two constant blocks
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_voice 1, $7F, $7F, $0800, 0 ; the square
    dsp_write $15, $00      ; ADSR off: GAIN
    dsp_write $17, $7F      ; GAIN: direct, full height
    dsp_write $4C, $03      ; KON voices 0 and 1
idle:
    spc_bra idle
    .res $0300 - *, $00
    .word square, square    ; directory entry 0: start, loop
    .word steps, steps      ; directory entry 1
    .res $0400 - *, $00
square:
    .byte $B3               ; shift 11, filter 0, end and loop
    .byte $77, $77, $77, $77, $99, $99, $99, $99
steps:
    .byte $B0               ; shift 11, filter 0: 16 x +14336
    .byte $77, $77, $77, $77, $77, $77, $77, $77
    .byte $B3               ; end and loop: 16 x -14336
    .byte $99, $99, $99, $99, $99, $99, $99, $99
sound_test_end "DSP PITCHMOD TEST"
