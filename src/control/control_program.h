// The control program TALHND.EXE: lists the editions present in its
// directory and starts the chosen one in its place.
#pragma once

#include <string>
#include <vector>

struct Edition;

// The editions whose program files are in the current directory, in edition order.
std::vector<const Edition*> editions_present();

// Draws the control screen and runs its menu. Returns the exit status when the
// user leaves (Esc or "Exit"); starting an edition does not return unless the
// start failed (then 1, with the reason on standard error).
int control_program();
