// The source lists of a sample edition (data/<sport>/*.csv), read into plain records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SourceSet {
  int year = 0;       // first year of the season
  std::string maker;  // card type
  std::string label;  // name after the season
  int first_card = 1;
  std::vector<int> segments;  // cards per segment, 1 to 3 entries
  bool complete = false;      // also listed among the complete sets
};

struct SourcePlayer {
  std::string last, first;
  int from = 0, to = 0;  // seasons with cards
  int tier = 0;
  bool dup = false;
};

struct SourceOther {
  std::string kind;  // team, checklist, leader, special
  std::string scardno, first, last;
  int from = 0, to = 0;
};

struct SourceStar {
  bool rising = true;
  std::string first, last;
};

struct ValueRules {
  struct Era {
    int from, to, cents;
  };
  std::vector<Era> eras;
  std::map<int, int> tier_percent;
  int rookie_percent = 100;
  std::map<std::string, int> maker_percent;
  std::map<std::string, int> kind_percent;
  int spread_percent = 0;
  int complete_percent = 100;
};

struct SourcePersonal {
  int year = 0;
  std::string card_type;
  int card_no = 0;
  std::string first, last;
  int quantity = 0;
  char condition = ' ';
  int64_t cents = 0;  // value of all copies on the line
};

// Settings of the generated program directory.
struct SourceSettings {
  int year = 1991;
  int maxcards = 1724;
  std::string work_file;      // name of the set that starts as the current work file
  std::string complete_name;  // catalogue name of the complete-sets entry
  int pctval = 50;
  int64_t fsdollars_cents = 100;
  std::string printer = "SCRN", ff = "Y", prtfile = "REPORT";
  int sortorder = 1, persort = 1;
};

struct SampleSources {
  std::vector<SourceSet> sets;
  std::vector<SourcePlayer> players;
  std::vector<SourceOther> others;
  std::vector<SourceStar> stars;
  ValueRules values;
  std::vector<SourcePersonal> personal;
  SourceSettings settings;
};

// Reads every list of the folder. False and a message naming the file and line
// when a list is missing or a line does not parse.
bool load_sample_sources(const std::string& folder, SampleSources* out, std::string* error);
