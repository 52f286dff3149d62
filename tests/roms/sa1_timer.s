; The SA-1's H/V timer interrupts the SA-1 at line 100, dot 40 of every frame. Its handler latches
; the timer's count ($2302-$2305), counts the interrupts and tells the main CPU, which latches the
; picture's counters to record the line it saw the interrupt on.
;
; I-RAM: $3300 interrupt seen (set by the SA-1, cleared by the main CPU), $3302 interrupt count,
; $3304-$3307 the last latched H (2 bytes) and V (2 bytes), $3308 interrupts whose latched V was
; not 100, $3310 the picture line the main CPU saw last, $3312 sightings on another line.
.p816
.include "snes.inc"
.include "sa1.inc"

MATCH_LINE = 100
MATCH_DOT  = 40

.segment "CODE"
reset:
    snes_init
    main_write_enable
    point_vector SA1_RESET_VEC, sa1_start
    point_vector SA1_IRQ_VEC, sa1_irq
    ldx #0
clear:
    stz $3300,x
    inx
    cpx #$20
    bne clear
    stz SA1_CONTROL         ; release the SA-1
watch:
    lda $3300
    beq watch
    stz $3300
    lda SLHV                ; latch the picture's counters
    lda OPVCT
    sta $3310
    cmp #MATCH_LINE
    beq same_line
    inc $3312
same_line:
    lda OPVCT               ; high byte: the next read starts low again
    bra watch

; ---- the SA-1's program ----
sa1_start:
    sa1_native_start
    sa1_write_enable
    lda #MATCH_DOT
    sta TIMER_H
    stz TIMER_H + 1
    lda #MATCH_LINE
    sta TIMER_V
    stz TIMER_V + 1
    lda #$40                ; the timer interrupt
    sta SA1_IRQ_ENABLE
    lda #$03                ; H/V mode, H and V matches
    sta TIMER_CONTROL
    cli
sa1_idle:
    wai
    bra sa1_idle

sa1_irq:
    pha
    lda TIMER_READ_H        ; latches H and V
    sta $3304
    lda TIMER_READ_H + 1
    sta $3305
    lda TIMER_READ_V
    sta $3306
    lda TIMER_READ_V + 1
    sta $3307
    lda $3306
    cmp #MATCH_LINE
    beq right_line
    inc $3308
right_line:
    inc $3302
    lda #$40
    sta SA1_IRQ_CLEAR       ; acknowledge
    lda #1
    sta $3300
    pla
    rti

ignore:
    rti

cartridge_header "SA1 TIMER TEST", $23, $35, $05, $03
cartridge_vectors reset, ignore, ignore, ignore
