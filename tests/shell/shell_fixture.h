// A recording stand-in for the window layer and the core, so the shell's logic can be driven and
// its steps checked in order.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/shell_hooks.h"

// Every call the shell makes, as text: "menu 1", "load /games/a.smc", "mute 0" ...
extern std::vector<std::string> Calls;
// What the recorded core calls answer.
struct FakeCoreAnswers {
    int LoadCartridge = 1;
    int LoadPosition = 1;
    int SavePosition = 1;
    int SaveBatteryRam = 1;
    int SaveBatteryRamError = 0; // errno of a failed battery RAM save
    int InitGraphics = 1;
};
extern FakeCoreAnswers Answers;
extern uint64_t FakeCounter;

// Installs the recorders and resets the shell's globals (run state, settings, key maps, surface).
void InstallRecorders();
// The recorded calls that start with `prefix`.
std::vector<std::string> CallsStartingWith(const std::string& prefix);

// A fresh folder for files the test writes, removed afterwards.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
