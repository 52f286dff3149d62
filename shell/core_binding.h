// Binds the shell's core calls (ShellCore) to the real core. Every front end (the window, the
// headless runner) runs the core through this one binding.
#pragma once

void BindShellToCore();
