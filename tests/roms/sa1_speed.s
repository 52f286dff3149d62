; The SA-1's speed with the main CPU busy on one kind of memory. For each case the main CPU starts
; the SA-1 at a counting loop, then does its own kind of access while NMIs count frames; the NMI
; handler takes the SA-1's turn count at frame 2 and frame 10, and the difference (turns in 8
; frames) goes to WRAM. Cases, in order:
;   0  SA-1 loop in ROM,    main CPU idle (WAI)
;   1  SA-1 loop in I-RAM,  main CPU idle
;   2  SA-1 loop in ROM,    main CPU reading ROM (its loop in ROM)
;   3  SA-1 loop in BW-RAM, main CPU idle
;   4  SA-1 loop in I-RAM,  main CPU reading I-RAM (its loop in I-RAM)
;   5  SA-1 loop in ROM,    main CPU running DMA from ROM to WRAM
; The SA-1's loop (one turn): 32 x LDA abs reading its own kind of memory (16-bit A), INC dp of the
; 16-bit turn counter in I-RAM, BRA back.
;
; WRAM: $0200 + 2 x case the turns of each case (16 bits), $0210 = $A5 when all cases ran.
; I-RAM: $3010 the SA-1's turn counter (the SA-1 sees it at $0010), $3100 the SA-1's loop copy,
; $3400 the main CPU's loop copy. BW-RAM: $0100 the SA-1's loop copy ($6100 through the window).
.p816
.include "snes.inc"
.include "sa1.inc"

COUNTER        = $3010
SA1_IRAM_LOOP  = $3100
MAIN_IRAM_LOOP = $3400
BWRAM_LOOP     = $6100
START_FRAME    = 2
FRAMES         = 8
CASES          = 6

.segment "ZEROPAGE"
frame:   .res 2
done:    .res 2
first:   .res 2
last:    .res 2
case:    .res 2

.segment "BSS"
results: .res 2 * CASES         ; at $0200
.res $10 - 2 * CASES
finished: .res 1                ; at $0210

; The SA-1's counting loop reading `address`; it starts with the SA-1 just out of reset.
.macro sa1_counting_loop address
    .local turn
    clc
    xce
    sep #$20
    .a8
    lda #$FF
    sta SA1_IRAM_ENABLE         ; the SA-1 writes its counter in I-RAM
    rep #$30
    .a16
    .i16
    stz $10
turn:
    .repeat 32
    lda address
    .endrepeat
    inc $10
    bra turn
.endmacro

; The main CPU's loop reading `address` until the NMI handler says the case is done.
.macro main_reading_loop address
    .local turn
turn:
    .repeat 32
    lda address
    .endrepeat
    lda done
    beq turn
    rts
.endmacro

.segment "CODE"
reset:
    snes_init
    main_write_enable           ; the main CPU copies loops to BW-RAM and I-RAM
    ldx #0
copy_sa1_loops:
    lda sa1_iram_code,x
    sta SA1_IRAM_LOOP,x
    lda sa1_bwram_code,x
    sta BWRAM_LOOP,x
    inx
    cpx #SA1_LOOP_BYTES
    bne copy_sa1_loops
    ldx #0
copy_main_loop:
    lda main_iram_code,x
    sta MAIN_IRAM_LOOP,x
    inx
    cpx #MAIN_LOOP_BYTES
    bne copy_main_loop
    point_vector SA1_NMI_VEC, sa1_ignore
    point_vector SA1_IRQ_VEC, sa1_ignore
    stz finished
    ldx #0
next_case:
    stx case
    jsr run_case
    ldx case
    inx
    inx
    cpx #2 * CASES
    bne next_case
    lda #$A5
    sta finished
forever:
    wai
    bra forever

; One case (X = 2 x case): start the SA-1 at its loop, run the main CPU's part until frame 10.
run_case:
    rep #$20
    .a16
    lda sa1_entries,x
    sta SA1_RESET_VEC
    stz frame
    stz done
    sep #$20
    .a8
    lda #$20
    sta SA1_CONTROL             ; hold the SA-1 in reset
    stz SA1_CONTROL             ; and release it at the case's loop
    lda #$80
    sta NMITIMEN
    jsr (main_parts,x)
    stz NMITIMEN
    lda #$20
    sta SA1_CONTROL
    rep #$20
    .a16
    ldx case
    lda last
    sec
    sbc first
    sta results,x
    sep #$20
    .a8
    rts

nmi:
    rep #$20
    .a16
    pha
    lda RDNMI                   ; acknowledge (with $4211, which is harmless)
    inc frame
    lda frame
    cmp #START_FRAME
    bne :+
    lda COUNTER
    sta first
:   lda frame
    cmp #START_FRAME + FRAMES
    bne :+
    lda COUNTER
    sta last
    lda #1
    sta done
:   pla
    rti

; ---- the main CPU's parts (A 8 bits, X 16 bits) ----
.a8
.i16
main_idle:
    wai
    lda done
    beq main_idle
    rts

main_reading_rom:
    main_reading_loop $8000

main_in_iram:
    jmp MAIN_IRAM_LOOP

; DMA of 1 KB from ROM to WRAM $7E:8000 through $2180, again and again.
main_dma_from_rom:
    stz DMAP0                   ; A to B, one register, increment
    lda #<WMDATA
    sta BBAD0
    stz A1B0
:   stz WMADDL                  ; each transfer to the same 1 KB
    lda #$80
    sta WMADDM
    stz WMADDH
    ldy #$8000
    sty A1T0L
    ldy #$0400
    sty DAS0L
    lda #$01
    sta MDMAEN
    lda done
    beq :-
    rts

sa1_ignore:
    rti

ignore:
    rti

; ---- the loops, run in place or copied ----
sa1_rom_loop:
    sa1_counting_loop $8000

sa1_iram_code:
    sa1_counting_loop $3700
SA1_LOOP_BYTES = * - sa1_iram_code

sa1_bwram_code:
    sa1_counting_loop $6000

main_iram_code:
    main_reading_loop $3780
MAIN_LOOP_BYTES = * - main_iram_code

sa1_entries:
    .word sa1_rom_loop, SA1_IRAM_LOOP, sa1_rom_loop, BWRAM_LOOP, SA1_IRAM_LOOP, sa1_rom_loop
main_parts:
    .word main_idle, main_idle, main_reading_rom, main_idle, main_in_iram, main_dma_from_rom

cartridge_header "SA1 SPEED TEST", $23, $35, $05, $03
cartridge_vectors reset, nmi, ignore, ignore
