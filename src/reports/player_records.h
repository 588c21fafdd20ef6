// The player table as the player list and the player reports read it.
//
// The table holds the players first, in alphabetical order of last name, and
// then the other names cards can carry; a player's SCARDNO is four blanks.
// Every walk through the players stops at the first record that is not a
// player and at the end of the table, so that a table holding players up to
// its last record, or a page moved past its end, never reads beyond it.
#pragma once

#include <cstdint>
#include <string>

struct PlayerFields {
  int fname = -1, lname = -1, scardno = -1, dup = -1, set1 = -1, set2 = -1, print = -1;
};

// Waits for HKPLAYER.DBF, opens it (a refusal ends the run with status 1),
// leaves it selected on record 1 and returns its reference.
int open_player_table();
// The fields of the selected player table.
PlayerFields player_fields();

// True when the selected table stands on a record (not past the end) whose
// SCARDNO begins with four blanks.
bool at_player(const PlayerFields& f);
// Goes to record `recno` of the selected table; true when it is a player.
bool go_player(const PlayerFields& f, int32_t recno);

// "FNAME LNAME", each without its trailing blanks.
std::string player_name(const PlayerFields& f);
// True when PRINT begins with "X".
bool player_marked(const PlayerFields& f);
// Writes "X" or " " into PRINT and the record back.
void set_player_mark(const PlayerFields& f, bool marked);

std::string without_trailing_blanks(std::string text);
