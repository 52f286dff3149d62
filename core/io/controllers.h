// The serial controller ports as the CPU registers reach them.
#pragma once
#include <cstdint>

enum ControllerModeKind : uint32_t {
    CONTROLLERS_MULTITAP = 0, // multi-tap on port 2
    CONTROLLERS_JOYPADS = 1,
    CONTROLLERS_MOUSE_PORT1 = 2,
    CONTROLLERS_MOUSE_PORT2 = 3,
    CONTROLLERS_SUPER_SCOPE = 4,
};

// Button bits of a pad word; bit 31 says the controller is connected.
enum : uint32_t {
    PAD_B = 0x8000,
    PAD_Y = 0x4000,
    PAD_SELECT = 0x2000,
    PAD_START = 0x1000,
    PAD_UP = 0x0800,
    PAD_DOWN = 0x0400,
    PAD_LEFT = 0x0200,
    PAD_RIGHT = 0x0100,
    PAD_A = 0x0080,
    PAD_X = 0x0040,
    PAD_L = 0x0020,
    PAD_R = 0x0010,
    PAD_CONNECTED = 0x80000000,
};

// $4016 and $4017 reads.
uint8_t KorReadPort1();
uint8_t KorReadPort2();
// A $4016 write, before the byte is stored in the shadow.
void KorWriteStrobe(uint8_t value);
