// The block-queue sound device over an SDL audio device.
#pragma once

// Sets WaveDevice to the SDL device.
void UseSdlWaveDevice();
