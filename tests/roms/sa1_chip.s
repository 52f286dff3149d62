; The SA-1's registers beyond computing: its version, write protection refusing and allowing writes
; from each CPU, an NMI taken on the SA-1 with its I flag set, type-2 character conversion at 2 and
; 4 bits per pixel, and the main CPU's NMI and IRQ taken through the vectors the SA-1 gives it.
;
; I-RAM results: $3320 version, $3321 SA-1 NMIs, $3322/$3323 main NMIs through $220C / the ROM
; vector, $3324/$3325 main IRQs through $220E / the ROM vector, $3340 $5A when the main CPU is done,
; $3300 $A5 when the SA-1 is done. Protection: BW-RAM $10, $20, $110, $11 (main CPU) and $18, $28,
; $118, $19 (SA-1); I-RAM $3105, $3205 (main CPU) and $3206, $3106 (SA-1). Tiles: 2 bpp at $3600,
; 4 bpp at $3640. Handshakes: $3330 SA-1 waits for its NMI, $3331 main CPU asks for its IRQ.
.p816
.include "snes.inc"
.include "sa1.inc"

.segment "CODE"
reset:
    snes_init
    main_write_enable
    point_vector SA1_RESET_VEC, sa1_start
    point_vector SA1_NMI_VEC, sa1_nmi
    ldx #0
clear:
    stz $3300,x
    inx
    cpx #$100
    bne clear
    stz $3105               ; I-RAM holds no known values at power-on
    stz $3106
    stz $3205
    stz $3206
    ; BW-RAM protection: the first 256 bytes.
    stz BW_PROTECTED
    stz MAIN_BW_ENABLE
    lda #$A1
    sta $6010               ; refused (window)
    sta $400020             ; refused (bank $40)
    lda #$B1
    sta $6110               ; past the protected area
    lda #$80
    sta MAIN_BW_ENABLE
    lda #$C1
    sta $6011               ; allowed now
    ; I-RAM page 1 protected from the main CPU.
    lda #$FD
    sta MAIN_IRAM_ENABLE
    lda #$D1
    sta $3105               ; refused
    sta $3205               ; allowed
    lda #$FF
    sta MAIN_IRAM_ENABLE
    stz MAIN_BW_ENABLE      ; either CPU's enable opens the area for both
    stz SA1_CONTROL         ; release the SA-1
wait_ready:
    lda $3330
    beq wait_ready
    lda #$10
    sta SA1_CONTROL         ; NMI to the SA-1
wait_sa1:
    lda $3300
    cmp #$A5
    bne wait_sa1
    ; NMIs through $220C.
    lda #$80
    sta NMITIMEN
wait_nmi:
    lda $3322
    cmp #2
    bcc wait_nmi
    stz NMITIMEN
    ; An IRQ from the SA-1 through $220E.
    lda #$80
    sta SA1_MAIN_IRQ_ENABLE
    cli
    lda #1
    sta $3331
wait_irq:
    lda $3324
    beq wait_irq
    sei
    lda #$5A
    sta $3340
forever:
    bra forever

rom_nmi:
    inc $3323
    rti
rom_irq:
    pha
    lda #$80
    sta SA1_MAIN_IRQ_CLEAR
    inc $3325
    pla
    rti
main_nmi:
    inc $3322
    rti
main_irq:
    pha
    lda #$80
    sta SA1_MAIN_IRQ_CLEAR
    inc $3324
    pla
    rti

; ---- the SA-1's program ----
sa1_start:
    sa1_native_start
    sa1_write_enable
    lda VERSION
    sta $3320
    ; BW-RAM protection from the SA-1.
    stz SA1_BW_ENABLE
    lda #$A2
    sta $6018               ; refused (window)
    sta $400028             ; refused (bank $40)
    lda #$B2
    sta $6118               ; past the protected area
    lda #$80
    sta SA1_BW_ENABLE
    lda #$C2
    sta $6019               ; allowed now
    ; I-RAM page 2 protected from the SA-1.
    lda #$FB
    sta SA1_IRAM_ENABLE
    lda #$D2
    sta $3206               ; refused
    sta $3106               ; allowed
    lda #$FF
    sta SA1_IRAM_ENABLE
    ; An NMI is taken although I is set.
    lda #$10
    sta SA1_IRQ_ENABLE
    sei
    lda #1
    sta $3330
wait_sa1_nmi:
    lda $3321
    beq wait_sa1_nmi
    ; Type-2 conversion at 2 bits per pixel to $3600, then at 4 bits per pixel to $3640.
    lda #$A0
    sta DMA_CONTROL
    lda #$02
    sta CONVERT_CONTROL
    stz DMA_DEST
    lda #$36
    sta DMA_DEST + 1
    ldx #0
    jsr write_rows
    lda #$80
    sta CONVERT_CONTROL     ; ends the conversion: the next rows start a character
    lda #$01
    sta CONVERT_CONTROL
    lda #$40
    sta DMA_DEST
    jsr write_rows          ; X continues with the 4-bpp rows
    ; The main CPU's vectors.
    point_vector MAIN_NMI_VEC, main_nmi
    point_vector MAIN_IRQ_VEC, main_irq
    lda #$50                ; NMI and IRQ vectors from $220C/$220E
    sta MAIN_CONTROL
    lda #$A5
    sta $3300
wait_ask:
    lda $3331
    beq wait_ask
    lda #$D0                ; and an IRQ to the main CPU
    sta MAIN_CONTROL
sa1_forever:
    bra sa1_forever

; 64 pixel bytes from rows + X to $2240-$224F, 16 at a time; X moves on by 64.
write_rows:
    lda #4
    sta $3332               ; groups left
write_group:
    ldy #0
write_byte:
    lda rows,x
    sta BITMAP_ROWS,y
    inx
    iny
    cpy #16
    bne write_byte
    dec $3332
    bne write_group
    rts

sa1_nmi:
    pha
    inc $3321
    lda #$10
    sta SA1_IRQ_CLEAR       ; acknowledge
    pla
    rti

ignore:
    rti

rows:
    ; 2 bpp: rows 0, 1 and 7 hold pixels.
    .byte 0, 1, 2, 3, 3, 2, 1, 0
    .byte $FC, $FD, $FE, $FF, $04, $05, $06, $07
    .res 40, 0
    .byte 3, 3, 3, 3, 3, 3, 3, 3
    ; 4 bpp: rows 0 and 3 hold pixels.
    .byte $0, $F, $8, $4, $2, $1, $A, $5
    .res 16, 0
    .byte $F0, $31, $C2, $73, $84, $E5, $96, $27
    .res 32, 0

cartridge_header "SA1 CHIP TEST", $23, $35, $05, $03
cartridge_vectors reset, rom_nmi, rom_irq, ignore
