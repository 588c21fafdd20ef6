// Puts every screen behind its main-menu entry. The screens live in libraries
// built on the core, so the core's menu learns of them here, from above.
#pragma once

void install_screens();
