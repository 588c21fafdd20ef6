// The control program TALHND.EXE: lists the editions present in its
// directory and starts the chosen one in its place.
#pragma once

#include <string>
#include <vector>

struct Edition;

// Set to the number of the edition the control program starts. The edition
// keeps its environment and hands it back to the control program it returns
// to, whose menu then opens on that edition.
inline constexpr const char* kLastEditionVariable = "TALHND_EDITION";

// The editions whose program files are in the current directory, in edition order.
std::vector<const Edition*> editions_present();

// The key hints on the control program's status line (at most 80 columns).
std::string control_status_line();

// Draws the control screen and runs its menu, with the bar on the edition the
// collector left last. Returns the exit status when the user leaves (Esc or
// "Exit"); starting an edition does not return unless the start failed (then
// 1, with the reason on standard error). An edition whose collection another
// window has open is not started: the collector is told so and the menu
// comes back.
int control_program();
