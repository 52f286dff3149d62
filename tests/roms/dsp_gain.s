; GAIN ramps: voice 0 loops the square wave of dsp_tone.s at pitch $1000 with GAIN linear
; increase, rate 19 (64 ms for a full rise); 150 ms after key-on, timed with timer 0, the driver
; switches to GAIN linear decrease, rate 18 (80 ms for a full fall), which ends the voice. 100 ms
; later the voice is keyed on again at direct height 127 and, 50 ms after that, put into GAIN
; exponential decrease, rate 22 (290 / 2 = 145 ms for 619 steps of 255/256 each).
.p816
.include "snes.inc"
.include "spc700.inc"
.include "dsp_upload.inc"

; Waits `ticks` x 10 ms on timer 0 (8000 Hz / 80); every read of its counter clears it.
.macro wait_10ms ticks
    .local wait
    spc_mov_x_imm ticks
wait:
    spc_mov_a_dp $FD
    spc_beq wait
    spc_dec_x
    spc_bne wait
.endmacro

sound_test_main spc_image, spc_image_end

.segment "RODATA"
spc_image:
.org $0200
    spc_mov_dp_imm $FA, 80  ; timer 0 target: 100 ticks per second
    spc_mov_dp_imm $F1, $01 ; timer 0 on
    dsp_master $20          ; FLG: un-muted, echo writing off
    dsp_write $5D, $03      ; DIR: the directory at $0300
    dsp_voice 0, $7F, $7F, $1000, 0
    dsp_write $05, $00      ; ADSR off: GAIN
    dsp_write $07, $D3      ; GAIN: linear increase, rate 19
    dsp_write $4C, $01      ; KON voice 0
    wait_10ms 15
    dsp_write $07, $92      ; GAIN: linear decrease, rate 18
    wait_10ms 10
    dsp_write $07, $7F      ; GAIN: direct, full height
    dsp_write $4C, $01      ; KON voice 0
    wait_10ms 5
    dsp_write $07, $B6      ; GAIN: exponential decrease, rate 22
idle_with_square
sound_test_end "DSP GAIN TEST"
