#include "tests/support/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

VirtualDisplay StartVirtualDisplay(const char* screen)
{
    VirtualDisplay display;
    int fds[2];
    if (pipe(fds) != 0) return display;
    display.Server = fork();
    if (display.Server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The server writes the display number it took to the pipe once it accepts clients. Without
        // -noreset it starts over whenever its last client leaves, and drops a client connecting
        // meanwhile: a test polling with short-lived tools (xdotool) would make a program's start
        // fail now and then.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (!number.empty()) display.Name = ":" + number;
    return display;
}

void StopVirtualDisplay(VirtualDisplay& display)
{
    if (display.Server <= 0) return;
    kill(display.Server, SIGTERM);
    for (int wait = 0; wait < 50; wait++) {
        if (waitpid(display.Server, nullptr, WNOHANG) == display.Server) {
            display.Server = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(display.Server, SIGKILL);
    waitpid(display.Server, nullptr, 0);
    display.Server = -1;
}
