; Noise: voice 0 is a noise voice (NON bit 0) at the fastest noise clock (FLG bits 0-4 = 31,
; 32000 Hz: a new value every output sample), direct GAIN at full height, VOLL 64 and VOLR 32.
; Its sample (the looping square of dsp_tone.s) only paces the block walk; what is heard is the
; noise register's low 15 bits, spanning -16384..16383.
.p816
.include "snes.inc"
.include "spc700.inc"
.include "dsp_upload.inc"

sound_test_main spc_image, spc_image_end

.segment "RODATA"
spc_image:
.org $0200
    dsp_write $6C, $3F      ; FLG: un-muted, echo writing off, noise clock 31
    dsp_write $0C, $7F      ; MVOLL
    dsp_write $1C, $7F      ; MVOLR
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_write $3D, $01      ; NON: voice 0 plays noise
    dsp_write $00, $40      ; voice 0 VOLL 64
    dsp_write $01, $20      ; VOLR 32
    dsp_write $02, $00      ; PITCHL
    dsp_write $03, $10      ; PITCHH: pitch $1000 (replaced by the noise clock)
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

cartridge_header "DSP NOISE TEST", $20, $00, $05, $00
cartridge_vectors reset, ignore, ignore, ignore
