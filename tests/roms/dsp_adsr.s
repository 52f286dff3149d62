; An ADSR note with key-off: voice 0 loops the square wave of dsp_tone.s at pitch $1000 with
; attack 8 (96 ms), decay 3 (290 ms for a full decay), sustain level 3 (height 4 x 127 / 8 = 63)
; and sustain rate 0 (the height holds). 300 ms after key-on, timed with timer 0, the driver keys
; the voice off and the fixed 8 ms release takes it to silence.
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
    dsp_write $05, $B8      ; ADSR1: ADSR on, decay 3, attack 8
    dsp_write $06, $60      ; ADSR2: sustain level 3, sustain rate 0
    dsp_write $4C, $01      ; KON voice 0
    wait_10ms 30
    dsp_write $5C, $01      ; KOF voice 0
idle_with_square
sound_test_end "DSP ADSR TEST"
