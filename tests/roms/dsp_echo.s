; An echo: voice 0 plays 64 samples of the square wave of dsp_tone.s once (4 blocks, the last
; without the loop flag); the echo unit delays it by EDL 4 (64 ms: 2048 frames at 32000 Hz) with
; the identity filter, no feedback, and echo volume 127, so the burst comes back once, 2048 frames
; later, as loud as it was.
.p816
.include "snes.inc"
.include "spc700.inc"
.include "dsp_upload.inc"

sound_test_main spc_image, spc_image_end

.segment "RODATA"
spc_image:
.org $0200
    dsp_master $00          ; FLG: un-muted, echo writing on
    dsp_write $2C, $7F      ; EVOLL
    dsp_write $3C, $7F      ; EVOLR
    dsp_write $0D, $00      ; EFB: no feedback
    dsp_write $0F, $7F      ; COEF 0 = 127, the others 0: the identity filter
    dsp_write $6D, $80      ; ESA: the echo buffer at $8000
    dsp_write $7D, $04      ; EDL 4: 64 ms
    dsp_write $4D, $01      ; EON: voice 0 feeds the echo
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_voice 0, $7F, $7F, $1000, 0
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_write $4C, $01      ; KON voice 0
idle:
    spc_bra idle
    .res $0300 - *, $00
    .word burst, burst      ; directory entry 0: start, loop
    .res $0400 - *, $00
burst:
    .repeat 3
    .byte $B0               ; shift 11, filter 0
    .byte $77, $77, $77, $77, $99, $99, $99, $99
    .endrepeat
    .byte $B1               ; the last block: end without loop
    .byte $77, $77, $77, $77, $99, $99, $99, $99
sound_test_end "DSP ECHO TEST"
