/*
 * Keeps one running copy per user with an exclusive flock on a lock file whose descriptor stays
 * open in LockFd, so the lock lasts while the process runs, and writes this process id into the
 * file. A later launch that finds the lock held reads that id and sends SIGUSR1. The running copy
 * blocks SIGUSR1 early so that only the listener thread's sigwait receives it, and onRaise runs
 * once per signal. StopRaiseListener sets ListenerStopping before it signals the thread, then
 * joins it.
 */
#include "shell/sdl/single_instance.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {
int LockFd = -1;
std::thread Listener;
std::atomic<bool> ListenerStopping{false};
} // namespace

std::string InstanceLockPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/wrenplayer.lock";
    return "/tmp/wrenplayer-" + std::to_string(getuid()) + ".lock";
}

bool TakeInstanceLock()
{
    const std::string path = InstanceLockPath();
    LockFd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // A failed open, or a flock error other than EWOULDBLOCK, lets the program run as though it
    // were alone.
    if (LockFd < 0) return true;
    if (flock(LockFd, LOCK_EX | LOCK_NB) == 0) {
        char text[32];
        const int length = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
        if (ftruncate(LockFd, 0) == 0 && write(LockFd, text, length) != length) {
            // The id is only needed by a second launch to raise this window; play goes on without.
        }
        return true;
    }
    if (errno != EWOULDBLOCK) return true;
    char text[32] = {};
    const ssize_t got = pread(LockFd, text, sizeof text - 1, 0);
    close(LockFd);
    LockFd = -1;
    // An empty read or text with no number gives pid 0, so no signal is sent.
    const long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    if (pid > 0) kill(static_cast<pid_t>(pid), SIGUSR1);
    return false;
}

void BlockRaiseSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void StartRaiseListener(void (*onRaise)())
{
    ListenerStopping = false;
    Listener = std::thread([onRaise] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGUSR1);
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (ListenerStopping) return;
            onRaise();
        }
    });
}

void StopRaiseListener()
{
    if (!Listener.joinable()) return;
    ListenerStopping = true;
    // The flag is already set, so the woken sigwait makes the thread return rather than call
    // onRaise.
    pthread_kill(Listener.native_handle(), SIGUSR1);
    Listener.join();
}
