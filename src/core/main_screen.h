// The main screen: colours, shaded background, title box, work-file box and
// status line.
#pragma once

#include <cstdint>
#include <string>

struct Window;

// The colours of every window, set once by draw_main_screen from the edition
// (colours_of in main_screen.cpp holds the scheme).
extern uint8_t background_colour;
extern uint8_t window_colour;
extern uint8_t border_colour;     // the edition's colour on the window's background
extern uint8_t highlight_colour;  // the edition's colour on light grey (bars, fields)
extern uint8_t title_colour;
extern uint8_t status_colour;
extern uint8_t error_colour;
extern uint8_t emphasis_colour;
extern uint8_t marked_colour;   // the bar on a set that holds cards
extern uint8_t deleted_colour;  // the bar on a marked personal line

extern Window* status_line;
extern Window* title_box;
extern Window* workfile_box;

// Sets the colours for an edition colour and number (draw_main_screen does it
// for this edition; the control program uses its own).
void set_colours(int edition_colour, int edition_number);

// The 80-character line the status line shows between screens.
std::string banner_line();
// Puts the banner back on the status line (every screen does when it leaves).
void show_banner();
// Writes key hints on the status line in the status-line colour.
void show_status(const std::string& hints);

// Colours, background, status line with the banner, then the header.
void draw_main_screen();
// Opens and fills the title box and the work-file box.
void draw_main_header();
// Closes the title box and the work-file box, for screens that need the room.
void close_main_header();
// Writes the work file's name centred on row 2 of the work-file box.
void show_work_file_name();

// "Hockey" for the edition's sport "hockey".
std::string sport_name(const char* sport);

// The title line of an edition with its year, and the column it starts at;
// empty for an edition number without one.
std::string title_line(int edition_number, int year, int* column);
