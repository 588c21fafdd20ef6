#include "reports/player_reports.h"

#include <string>

#include "core/main_screen.h"
#include "core/popup_menu.h"
#include "core/services.h"
#include "reports/report_channel.h"

void player_reports_menu() {}
void select_players() { report_channel.abandoned = true; }
void player_report(int) {}
