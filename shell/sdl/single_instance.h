// One copy of the program per user session: a lock file under $XDG_RUNTIME_DIR holds the running
// copy's process id; a second launch asks that copy (SIGUSR1) to raise its window and exits.
#pragma once
#include <string>

// Where the lock lives: $XDG_RUNTIME_DIR/wrenplayer.lock, or /tmp/wrenplayer-<uid>.lock.
std::string InstanceLockPath();

// Takes the lock for this process. False when another copy holds it; that copy has then been
// asked to come to the front. A lock file that cannot be created does not stop the program.
bool TakeInstanceLock();

// Blocks SIGUSR1 in this thread and every thread started after it; call before SDL starts its
// threads. Then StartRaiseListener runs `onRaise` (from a listener thread) whenever another launch
// asks, until StopRaiseListener.
void BlockRaiseSignal();
void StartRaiseListener(void (*onRaise)());
void StopRaiseListener();
