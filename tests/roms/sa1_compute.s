; The main CPU starts the SA-1, which computes into I-RAM and BW-RAM: a product and a quotient of
; its arithmetic unit, a sum in a loop, a DMA copy from ROM, two windows of its bit reader and two
; pixels written through its bitmap view. It then signals the main CPU through I-RAM, and the main
; CPU interrupts it; the SA-1's IRQ handler answers in I-RAM.
;
; I-RAM as the SA-1 sees it at $3000 (the main CPU too): $3300 done flag ($A5), $3301 IRQ answer
; ($5A), $3302 IRQ count, $3400-$3407 results, $3380-$3387 DMA copy. BW-RAM at $6000.
.p816
.include "snes.inc"
.include "sa1.inc"

.segment "CODE"
reset:
    snes_init
    main_write_enable
    point_vector SA1_RESET_VEC, sa1_start
    point_vector SA1_IRQ_VEC, sa1_irq
    stz $3301               ; I-RAM holds no known values at power-on
    stz $3302
    stz $3388
    stz SA1_CONTROL         ; release the SA-1
wait_done:
    lda $3300
    cmp #$A5
    bne wait_done
    lda #$80
    sta SA1_CONTROL         ; interrupt the SA-1
wait_answer:
    lda $3301
    cmp #$5A
    bne wait_answer
forever:
    bra forever

; ---- the SA-1's program ----
sa1_start:
    clc
    xce
    sa1_write_enable
    rep #$30
    .a16
    .i16
    ; multiply: 1234 x -3 = -3702
    stz MATH_CONTROL        ; 16-bit store also clears $2251
    lda #1234
    sta MATH_A
    lda #$FFFD
    sta MATH_B              ; the high byte starts the multiplication
    lda MATH_RESULT
    sta $6000
    lda MATH_RESULT + 2
    sta $6002
    ; divide: -6 / 3
    sep #$20
    .a8
    lda #$01
    sta MATH_CONTROL
    rep #$20
    .a16
    lda #$FFFA
    sta MATH_A
    lda #3
    sta MATH_B
    lda MATH_RESULT
    sta $6004
    lda MATH_RESULT + 2
    sta $6006
    ; 1 + 2 + ... + 10
    lda #0
    ldx #10
sum:
    stx $3402
    clc
    adc $3402
    dex
    bne sum
    sta $3400
    ; DMA: 8 bytes of ROM to I-RAM $3380
    sep #$20
    .a8
    lda #$80                ; enable, ROM to I-RAM
    sta DMA_CONTROL
    rep #$20
    .a16
    lda #8
    sta DMA_LENGTH
    lda #.loword(dma_data)
    sta DMA_SOURCE
    sep #$20
    .a8
    lda #^dma_data
    sta DMA_SOURCE + 2
    lda #$80
    sta DMA_DEST
    lda #$03
    sta DMA_DEST + 1        ; the high byte starts the transfer
    ; bit reader: the first 16 bits, then 4 bits on
    rep #$20
    .a16
    lda #.loword(bit_data)
    sta BITS_ADDRESS
    sep #$20
    .a8
    lda #^bit_data
    sta BITS_ADDRESS + 2
    rep #$20
    .a16
    lda BITS_WINDOW
    sta $3404
    sep #$20
    .a8
    lda #$04
    sta BITS_CONTROL        ; advance by 4 bits
    rep #$20
    .a16
    lda BITS_WINDOW
    sta $3406
    ; two 2-bit pixels through the bitmap view of BW-RAM
    sep #$20
    .a8
    lda #$80
    sta BITMAP_FORMAT
    lda #$03
    sta $600101
    lda #$02
    sta $600100
    ; done: wait for the main CPU's interrupt
    lda #$80
    sta SA1_IRQ_ENABLE
    lda #$A5
    sta $3300
    cli
sa1_wait:
    wai
    bra sa1_wait

sa1_irq:
    sep #$20
    .a8
    pha
    lda #$80
    sta SA1_IRQ_CLEAR       ; acknowledge
    inc $3302
    lda #$5A
    sta $3301
    pla
    rti

ignore:
    rti

dma_data:
    .byte $11, $22, $33, $44, $55, $66, $77, $88
bit_data:
    .byte $34, $12, $78, $56

cartridge_header "SA1 COMPUTE TEST", $23, $35, $05, $03
cartridge_vectors reset, ignore, ignore, ignore
