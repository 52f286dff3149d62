// Binds the shell's core calls to the real core.
#pragma once

void BindShellToCore();
