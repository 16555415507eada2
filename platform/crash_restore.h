// The terminal given back when the program crashes (SIGSEGV, SIGBUS and the other signals of a
// fault), where the ending path cannot run: the handler writes the give-back bytes and puts the
// saved modes back with async-signal-safe calls only, then the signal ends the program with its
// default action (a core dump where the system keeps them).
#pragma once

#include <termios.h>

#include <string_view>

namespace recipesort {

// From now until ForgetCrashRestore, a crash writes `give_back` to `output` and sets the modes
// of `terminal` to `modes`. `give_back` must stay valid until then (a constant sequence). Installs
// the crash handlers the first time.
void KeepCrashRestore(int terminal, int output, const termios& modes, std::string_view give_back);

// The terminal has been given back: a crash from now on only ends the program.
void ForgetCrashRestore();

}  // namespace recipesort
