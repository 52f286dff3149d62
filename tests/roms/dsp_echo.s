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
    dsp_write $6C, $00      ; FLG: un-muted, echo writing on
    dsp_write $0C, $7F      ; MVOLL
    dsp_write $1C, $7F      ; MVOLR
    dsp_write $2C, $7F      ; EVOLL
    dsp_write $3C, $7F      ; EVOLR
    dsp_write $0D, $00      ; EFB: no feedback
    dsp_write $0F, $7F      ; COEF 0 = 127, the others 0: the identity filter
    dsp_write $6D, $80      ; ESA: the echo buffer at $8000
    dsp_write $7D, $04      ; EDL 4: 64 ms
    dsp_write $4D, $01      ; EON: voice 0 feeds the echo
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
    .word burst, burst      ; directory entry 0: start, loop
    .res $0400 - *, $00
burst:
    .repeat 3
    .byte $B0               ; shift 11, filter 0
    .byte $77, $77, $77, $77, $99, $99, $99, $99
    .endrepeat
    .byte $B1               ; the last block: end without loop
    .byte $77, $77, $77, $77, $99, $99, $99, $99
.reloc
spc_image_end:

cartridge_header "DSP ECHO TEST", $20, $00, $05, $00
cartridge_vectors reset, ignore, ignore, ignore
