// Changing the report destination, the data drive and the form-feed setting.
#pragma once

void config_menu();
void choose_printer_port();
void enter_data_drive();
void choose_formfeed();
