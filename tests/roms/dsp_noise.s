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
    dsp_master $3F          ; FLG: un-muted, echo writing off, noise clock 31
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_write $3D, $01      ; NON: voice 0 plays noise
    dsp_voice 0, $40, $20, $1000, 0 ; pitch replaced by the noise clock
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_write $4C, $01      ; KON voice 0
idle_with_square
sound_test_end "DSP NOISE TEST"
