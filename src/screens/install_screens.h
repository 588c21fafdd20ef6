// The main menu's table: every entry and the screen behind it. The screens
// live in libraries built on the core, so the core's menu learns of them here,
// from above.
#pragma once

void install_screens();
