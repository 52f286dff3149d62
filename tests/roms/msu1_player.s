; An MSU-1 player: copies the unit's identifier ($2002-$2007) to $7E:0024-0029, seeks the data
; file to $10 and reads four bytes into $7E:0010-0013, sets the volume to $80, loads track 1 and
; plays it repeating; at the 30th NMI it stops the track and asks for track 9. Status snapshots:
; $7E:0020 after the load, $21 while playing, $22 after the stop, $23 after asking for track 9.
.p816
.include "snes.inc"

MSU_STATUS  = $2000
MSU_SEEK    = $2000
MSU_DATA    = $2001
MSU_ID      = $2002
MSU_TRACK   = $2004
MSU_VOLUME  = $2006
MSU_CONTROL = $2007

.segment "CODE"
reset:
    snes_init
    ldx #0
:   lda MSU_ID,x
    sta $0024,x
    inx
    cpx #6
    bne :-
    lda #$10                ; data offset $00000010, the write of $2003 seeks
    sta MSU_SEEK
    stz MSU_SEEK+1
    stz MSU_SEEK+2
    stz MSU_SEEK+3
:   bit MSU_STATUS          ; bit 7: the data port is busy
    bmi :-
    ldx #0
:   lda MSU_DATA
    sta $0010,x
    inx
    cpx #4
    bne :-
    lda #$80
    sta MSU_VOLUME
    lda #1                  ; track 1, the write of $2005 loads it
    sta MSU_TRACK
    stz MSU_TRACK+1
:   bit MSU_STATUS          ; bit 6: the track is still loading
    bvs :-
    lda MSU_STATUS
    sta $0020
    lda #$03                ; play, repeat
    sta MSU_CONTROL
    lda MSU_STATUS
    sta $0021
    stz $0030               ; NMI count
    backdrop_only $80

nmi:
    pha
    inc $0030
    lda $0030
    cmp #30
    bne :+
    stz MSU_CONTROL         ; stop
    lda MSU_STATUS
    sta $0022
    lda #9                  ; a track that does not exist
    sta MSU_TRACK
    stz MSU_TRACK+1
    lda MSU_STATUS
    sta $0023
:   lda RDNMI               ; acknowledge
    pla
    rti

ignore:
    rti

cartridge_header "WREN MSU1 TEST", $20, $00, $05, $00
cartridge_vectors reset, nmi, ignore, ignore
